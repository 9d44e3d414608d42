/*
 * Turns the command line into the fields of AppOptions by binding each option to a field or to a
 * small callback that writes it. App.cpp's Read_Settings calls Declare first, then parses the
 * arguments, then applies the config file through the key table at the end, so both sources lead
 * to the same options. Checks on ranges, sizes and forbidden combinations are attached to the
 * options here, while defaults are the fields' initial values. Whatever is not given therefore
 * keeps its default, which later code reads as "not set" for fields such as frames.
 */
#include "app/AppOptions.h"

#include "program/ProgramOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace app {

namespace {

// Sets an optional path from the option's text.
void Path_Option(CLI::App& cli, const char* name, std::optional<std::filesystem::path>& field,
                 const char* type, const std::string& help) {
    // The callback keeps a reference to the field, so the field must outlive the parsing. It runs
    // only when the option is given; until then the optional stays empty. Whether the path exists
    // is not checked here.
    cli.add_option_function<std::string>(
           name, [&field](const std::string& value) { field = value; }, help)
        ->type_name(type);
}

} // namespace

bool Parse_Size(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    // Parsed into locals, so a rejected text leaves the caller's width and height as they were.
    int w = 0, h = 0;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    auto [p1, e1] = std::from_chars(a.data(), a.data() + a.size(), w);
    auto [p2, e2] = std::from_chars(b.data(), b.data() + b.size(), h);
    // Each number must use up its whole part: "1280x720" splits into "1280" and "720" and passes,
    // but "1280x720x2" leaves "720x2", where reading stops at the second x. A number too large for
    // int sets the error code, and a negative one falls under the minimum of 64.
    if (a.empty() || b.empty() || e1 != std::errc() || e2 != std::errc() || p1 != a.data() + a.size() ||
        p2 != b.data() + b.size() || w < 64 || h < 64 || w > 8192 || h > 8192) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// The callbacks hold this object's address, so it must stay in place until parsing and the config
// file are done; a copy made afterwards, as Run takes, is fine.
void AppOptions::Declare(program::ProgramOptions& parser) {
    CLI::App& cli = parser.App();
    cli.add_option_function<std::string>(
           "--host", [this](const std::string& v) { client.Host = v; },
           "Game server host name or address (default: TESSARO_HOST, else the config file, else 127.0.0.1)")
        ->type_name("HOST");
    // The port's text is not checked here. Read_Settings hands client to TClient_Config::Load and
    // turns a std::invalid_argument from there into exit code 2.
    cli.add_option_function<std::string>(
           "--port", [this](const std::string& v) { client.Port = v; },
           "Game server TCP port (default: 9500)")
        ->type_name("PORT");
    cli.add_option_function<std::string>(
           "--upload-port", [this](const std::string& v) { client.Upload_Port = v; },
           "HTTPS port of the game server's uploads (default: 19501)")
        ->type_name("PORT");
    cli.add_option_function<std::string>(
           "--data-dir", [this](const std::string& v) { client.Data_Dir = v; },
           "Folder of the preferences and the picture cache; it then also holds tessaro.conf "
           "(default: $XDG_DATA_HOME/tessaro)")
        ->type_name("DIR");
    Path_Option(cli, "--assets", assets, "DIR",
                "Folder of the game's pictures, sounds and texts (default: TESSARO_ASSETS, else an installed "
                "copy's ../share/tessaro, else the source tree the program was built from)");
    cli.add_option_function<std::string>(
           "--size",
           [this](const std::string& v) {
               if (!Parse_Size(v, width, height)) {
                   throw CLI::ValidationError("--size", "needs WIDTHxHEIGHT (64 to 8192), not \"" + v + "\"");
               }
               // Set only after a valid size; Window_Placement then ignores the stored window size
               // and its maximized state.
               size_given = true;
           },
           "Window size in pixels (default: 1280x720, or the size the window had when it was closed)")
        ->type_name("WxH");
    cli.add_flag("--fullscreen", fullscreen, "Fills the screen (F11 or Alt+Enter switches while running)");
    cli.add_flag("--headless", headless,
                 "No window and no sound: the frames are drawn offscreen (no display needed)");
    // Does not require --headless, because a run that finds no display turns headless on by itself
    // and then honours this flag too.
    cli.add_flag("--audio", audio,
                 "With --headless: plays and records through SDL's audio all the same (SDL_AUDIODRIVER=disk "
                 "records from the raw 16-bit samples of SDL_DISKAUDIOFILEIN and writes the sound to "
                 "SDL_DISKAUDIOFILE)");
    Path_Option(cli, "--screenshot", screenshot, "FILE.png", "Writes the last frame drawn to the file (PNG)");
    Path_Option(cli, "--screenshot-dir", screenshot_dir, "DIR",
                "Writes one frame a second into the folder (frame-0060.png, ...)");
    // The range applies only to a given value, so the default of -1 stays valid and tells
    // Frame_Limit to choose. The empty description keeps the range out of the help text.
    cli.add_option("--frames", frames, "Ends after this many frames (default: 60 headless, else until quit)")
        ->type_name("N")
        ->check(CLI::Range(1, 1 << 30).description(""));
    auto* autoplay_flag =
        cli.add_flag("--autoplay", autoplay,
                     "Plays by itself through the screens, as a player's taps would: signs in as a guest, "
                     "walks to a room, plays, chats, and logs each decision (\"Autoplay: ...\"); the Shell "
                     "scene opens its windows one after another");
    cli.add_option("--games", games, "With --autoplay: goes back to the lobby and quits after N games")
        ->type_name("N")
        ->check(CLI::Range(1, 1 << 30).description(""))
        ->needs(autoplay_flag);
    // An optional field keeps a given seed of 0 apart from no seed, for which Open_Autoplay draws
    // a random one.
    cli.add_option_function<std::uint64_t>(
           "--seed", [this](std::uint64_t v) { seed = v; },
           "With --autoplay: the seed of its choices, so a run repeats (default: a new one, logged)")
        ->type_name("N")
        ->needs(autoplay_flag);
    cli.add_option("--room", room,
                   "With --autoplay: the room to sit in, 1 to 30 (default: one with people and a free seat, "
                   "else the first free one)")
        ->type_name("N")
        ->check(CLI::Range(1, 30).description(""))
        ->needs(autoplay_flag);
    Path_Option(cli, "--ca-file", ca_file, "FILE",
                "Also trusts this CA certificate for uploads and downloads (the development server's "
                "DATA_DIR/tls/ca.pem)");
    Path_Option(cli, "--gallery", gallery, "FILE",
                "The picture that answers every pick of a photo from the gallery");
    Path_Option(cli, "--font", font, "FILE",
                "Font file for every text (default: Noto Sans CJK through fontconfig)");
    cli.add_option("--font-index", font_index, "Face of the font file (default: 3, Traditional Chinese)")
        ->type_name("N")
        ->check(CLI::Range(0, 1000).description(""));
    cli.add_option_function<std::string>(
           "--scene",
           [this](const std::string& v) {
               scene = v;
               // With no name the text is empty, and App::Main lists the scenes and returns before
               // it would look up the empty scene name.
               list_scenes = v.empty();
           },
           "The first scene (default: Title); with no name, lists the scene names")
        ->type_name("[NAME]")
        ->expected(0, 1);
    cli.add_option(
           "--renderer", renderer,
           "How a window draws: auto (the graphics card when there is one), gpu, software (default: auto)")
        ->type_name("auto|gpu|software")
        ->check(CLI::IsMember({"auto", "gpu", "software"}).description(""));
    auto* script_option =
        cli.add_option_function<std::string>(
               "--script", [this](const std::string& v) { script = v; },
               "Runs the commands of the file (- for standard input) until quit or its "
               "end: wait, wait-scene, "
               "wait-active, wait-gone, wait-log, wait-text, wait-sprite, tap, hold, drag, key back, type, "
               "dump, "
               "screenshot, quit; frames "
               "at 60 a second of real time")
            ->type_name("FILE|-");
    // Looked up by name, so --frames must already be declared at this point.
    script_option->excludes("--frames");
    // A script and the autoplay would both need Run's single script driver, where the second would
    // replace the first.
    script_option->excludes(autoplay_flag);
    cli.add_flag("--fast", fast, "With --script: frames as fast as they go, on the game's clock of 1/60 s")
        ->needs(script_option);
}

// Maps a config key to the option's long name without dashes, so "ca_file" sets --ca-file and
// "window" sets --size. Renaming an option above means changing its value here as well. The help
// footer prints the keys in the map's sorted order.
const std::map<std::string, std::string>& AppOptions::Config_Keys() {
    static const std::map<std::string, std::string> keys = {
        {"window", "size"},       {"fullscreen", "fullscreen"}, {"ca_file", "ca-file"},
        {"font", "font"},         {"font_index", "font-index"}, {"assets", "assets"},
        {"renderer", "renderer"},
    };
    return keys;
}

} // namespace app
