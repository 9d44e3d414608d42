#pragma once

#include "session/TClient_Config.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace program {
class ProgramOptions;
}

namespace app {

// The command line and the app's own keys of the config file
// ("tessaro.conf" in the config folder, which --data-dir moves into the
// data folder):
//   window = 1280x720      fullscreen = 1       ca_file = FILE
//   font = FILE            font_index = 3       assets = DIR
//   renderer = auto | gpu | software
// A flag wins over the file.
struct AppOptions {
    TClient_Config::Flags client;
    std::optional<std::filesystem::path> assets;
    int width = 1280;
    int height = 720;
    bool size_given = false; // by --size or the config file's window
    bool fullscreen = false;
    bool headless = false;
    bool audio = false;                                  // --audio: SDL's sound and microphone also headless
    std::optional<std::filesystem::path> screenshot;     // the last frame, as PNG
    std::optional<std::filesystem::path> screenshot_dir; // one PNG a second
    int frames = -1;                                     // -1: until quit (headless: 60)
    // Plays by itself (the Shell scene: opens its windows one after another);
    // --games N ends after N games, --seed repeats a run, --room picks the room.
    bool autoplay = false;
    int games = 0;
    std::optional<std::uint64_t> seed;
    int room = 0;
    std::optional<std::filesystem::path> ca_file;
    // The picture the gallery stand-in answers every pick with (a desktop
    // without a window has nobody to drop one).
    std::optional<std::filesystem::path> gallery;
    std::optional<std::filesystem::path> font;
    int font_index = 3;
    std::string scene = "Title";
    bool list_scenes = false; // --scene with no name
    // How a window draws: "auto" (the graphics card when there is one), "gpu", "software".
    std::string renderer = "auto";
    // Commands to drive the app with ("-": standard input), and --fast: the
    // game's fixed clock without pacing the frames to real time.
    std::optional<std::filesystem::path> script;
    bool fast = false;

    // Declares every option of the command line on the parser, bound to
    // these fields.
    void Declare(program::ProgramOptions& parser);
    // The config file's keys that set an option, and the option's long name.
    static const std::map<std::string, std::string>& Config_Keys();
    // How many frames a run draws: --frames, else 60 headless without a
    // script or a game to play, else no limit.
    int Frame_Limit() const {
        const bool plays = script || (autoplay && scene != "Shell");
        return frames >= 0 ? frames : headless && !plays ? 60 : -1;
    }
};

// "1280x720" to a size; false for anything else (or a side outside 64..8192).
bool Parse_Size(const std::string& text, int& width, int& height);

} // namespace app
