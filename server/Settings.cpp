/*
 * Turns the command line and the config file into one Settings. A single table of named entries
 * drives both: an entry's function checks a text and writes one field, and the entry's name serves
 * as the option and as the config key. ParseSettings runs the command line first, since that may
 * name the data folder, then fills in a default folder if none was given, and last reads the
 * config file found there. A bad value ends up as a message in the result, so a caller has to look
 * at the error before it uses the settings.
 */
#include "server/Settings.h"

#include "program/ProgramOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace server {

namespace {

using Apply = std::function<std::string(Settings&, const std::string&)>;

// One setting: how its text is applied, and its line of --help (meaning,
// default and unit).
struct Key {
    // Returns an empty string when the value was taken, else the message to show. A refused value
    // leaves the field as it was.
    Apply apply;
    std::string type;
    std::string help;
};

// Takes the text only if the whole of it is one number within min..max, both ends included. For a
// port, "80x" stops at the x and is refused, "70000" parses but is above 65535, and an empty text
// or one too big for T comes back with an error code. Leading spaces and a plus sign are refused
// too, as from_chars does not skip them.
template <typename T> std::string ParseNumber(const std::string& text, T& out, T min, T max) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return "not a number in " + std::to_string(min) + ".." + std::to_string(max) + ": \"" + text + "\"";
    // Written last, so that a refused text never changes the caller's value.
    out = value;
    return {};
}

// The lambda copies the member pointer and the limits, because it lives on in the static table
// after this call has returned.
Apply Int(int Settings::*field, int min, int max) {
    return [=](Settings& s, const std::string& v) { return ParseNumber(v, s.*field, min, max); };
}

// A time in milliseconds, for a field that holds one (or may hold none).
template <class Field> Apply Millis(Field Settings::*field) {
    // Works for a plain milliseconds field and for an optional one, since both can be assigned
    // from milliseconds. Zero is refused, and the longest time is a day, 86400000 ms.
    return [=](Settings& s, const std::string& v) {
        long long ms = 0;
        auto err = ParseNumber<long long>(v, ms, 1, 24LL * 3600 * 1000);
        if (err.empty())
            s.*field = std::chrono::milliseconds(ms);
        return err;
    };
}

// Goes through the number parser, so "1" and "0" are taken, while "true" or "yes" get the range
// message.
Apply Switch(bool Settings::*field) {
    return [=](Settings& s, const std::string& v) {
        int on = 0;
        auto err = ParseNumber(v, on, 0, 1);
        if (err.empty())
            s.*field = on == 1;
        return err;
    };
}

// Any text is accepted, the empty one too; an empty public_host, for one, makes UrlHost() fall
// back to the bind address.
Apply Text(std::string Settings::*field) {
    return [=](Settings& s, const std::string& v) {
        s.*field = v;
        return std::string();
    };
}

// A new entry here becomes an option and a config key with no further code. The defaults in the
// help texts are plain words: the real ones are the initialisers in Settings, and the two have to
// be changed together.
const std::map<std::string, Key>& Keys() {
    static const std::map<std::string, Key> keys = {
        {"bind",
         {Text(&Settings::bind), "ADDRESS",
          "Address to listen on (default: 127.0.0.1; 0.0.0.0 for every interface)"}},
        {"port",
         {Int(&Settings::port, 0, 65535), "PORT",
          "Game protocol TCP port (default: 9500; 0 picks a free one)"}},
        {"upload-port",
         {Int(&Settings::upload_port, 0, 65535), "PORT",
          "HTTPS port of the uploads and of GET /health (default: 19501; 0 picks a free one)"}},
        {"upload-connections-per-address",
         {Int(&Settings::upload_connections_per_address, 1, 10000), "N",
          "Upload connections one address may hold at once (default: 8)"}},
        {"upload-connections",
         {Int(&Settings::upload_connections, 1, 10000), "N", "Upload connections in all (default: 64)"}},
        {"upload-request-time-ms",
         {Millis(&Settings::upload_request_time), "MS",
          "Time from an upload connection's accept until its request is in, in milliseconds (default: "
          "10000)"}},
        {"data-dir",
         {[](Settings& s, const std::string& v) {
              s.data_dir = v;
              return std::string();
          },
          "DIR",
          "Folder of the SQLite store, the certificates, the uploads and server.conf (default: "
          "$XDG_DATA_HOME/tessaro-server); command line only"}},
        {"upload-token",
         {Text(&Settings::upload_token), "TEXT",
          "Token the clients send with an upload; never logged (default: the one the client is built with)"}},
        {"seed",
         {[](Settings& s, const std::string& v) {
              // The field is optional, so 0 is a seed like others and differs from no seed given.
              // The type is unsigned, so "-1" is refused instead of wrapping round to a huge
              // number.
              std::uint64_t seed = 0;
              auto err = ParseNumber<std::uint64_t>(v, seed, 0, UINT64_MAX);
              if (err.empty())
                  s.seed = seed;
              return err;
          },
          "N", "Seed of the shuffles and the computer players, for a game that repeats (default: random)"}},
        {"public-host",
         {Text(&Settings::public_host), "HOST",
          "Host name in upload addresses and the certificate (default: the bind address, 127.0.0.1 when "
          "bound "
          "to every interface)"}},
        {"io-threads", {Int(&Settings::io_threads, 1, 64), "N", "Network threads (default: 2)"}},
        {"rooms-per-area",
         {Int(&Settings::rooms_per_area, 1, 10000), "N",
          "Rooms, and so tables, of each lobby area (default: 30)"}},
        {"ping-interval-ms",
         {Millis(&Settings::ping_interval), "MS",
          "Time between two pings of a connection, in milliseconds (default: 10000)"}},
        {"ping-misses",
         {Int(&Settings::ping_misses, 1, 100), "N",
          "Unanswered pings before a connection is closed (default: 3)"}},
        {"seed-users",
         {Int(&Settings::seed_users, 0, 1000000), "N",
          "Made-up players with varied chips and leaderboard scores added at start, repeatable under --seed "
          "(default: 0)"}},
        {"start-chips",
         {Int(&Settings::start_chips, 0, 2000000000), "CHIPS", "Chips of a new player (default: 10000)"}},
        {"free-chip-amount",
         {Int(&Settings::free_chip_amount, 0, 2000000000), "CHIPS",
          "Chips of one free-chip grant (default: 2000)"}},
        {"free-chip-daily-limit",
         {Int(&Settings::free_chip_daily_limit, 0, 1000000), "N",
          "Free-chip grants a player gets a day (default: 5)"}},
        {"turn-time-ms",
         {Millis(&Settings::turn_time), "MS",
          "Time a player has for a turn, in milliseconds (default: 15000)"}},
        {"claim-time-ms",
         {Millis(&Settings::claim_time), "MS",
          "Time a player has to claim a discard, in milliseconds (default: 8000)"}},
        {"join-wait-time-ms",
         {Millis(&Settings::join_wait_time), "MS",
          "Time a table waits for players before computer players take the empty seats, in milliseconds "
          "(default: 15000)"}},
        {"round-over-time-ms",
         {Millis(&Settings::round_over_time), "MS",
          "Pause after a round over while the clients show the scoring, in milliseconds (default: 10000, "
          "shortened in proportion to a turn time below 15000)"}},
        {"log-table-views",
         {Switch(&Settings::log_table_views), "0|1",
          "1: log the table as a player sees it (the hidden hand too) whenever the player is asked for a "
          "turn or comes back; for tests and debugging (default: 0)"}},
        {"frame-time-ms",
         {Millis(&Settings::frame_time), "MS",
          "A frame not whole within this closes its connection, in milliseconds (default: 5000)"}},
        {"unfinished-frame-bytes",
         {Int(&Settings::unfinished_frame_bytes, 64 * 1024, 2000000000), "BYTES",
          "Bytes the unfinished frames of all connections may hold (default: 16777216)"}},
        {"chat-burst",
         {Int(&Settings::chat_burst, 1, 1000000000), "LINES",
          "Chat lines a person may send at once (default: 5)"}},
        {"chat-per-second",
         {Int(&Settings::chat_per_second, 0, 1000000000), "LINES",
          "Chat lines a person may send a second after the burst (default: 2)"}},
    };
    return keys;
}

// Declares every setting as an option of the parser that applies to `settings`.
void Declare(program::ProgramOptions& parser, Settings& settings) {
    for (const auto& [name, key] : Keys()) {
        const std::string flag = "--" + name;
        // Copied into the callback below along with the flag, while the settings are held by
        // reference: they must stay in place for as long as the parser may run its callbacks.
        const Apply apply = key.apply;
        parser.App()
            .add_option_function<std::string>(
                flag,
                [&settings, apply, flag](const std::string& value) {
                    // Throwing ValidationError is how a CLI11 callback rejects a value; the flag's
                    // name goes with the message.
                    if (auto err = apply(settings, value); !err.empty())
                        throw CLI::ValidationError(flag, err);
                },
                key.help)
            ->type_name(key.type);
    }
}

// The config file's keys are the settings' names, all but the data folder.
std::map<std::string, std::string> ConfigKeys() {
    // Both sides of a pair are the same name. data-dir stays out because the file is found through
    // that folder.
    std::map<std::string, std::string> keys;
    for (const auto& [name, key] : Keys())
        if (name != "data-dir")
            keys[name] = name;
    return keys;
}

} // namespace

// An explicit public host wins. The wildcard addresses can be listened on but are no use as a
// destination in a URL, so loopback stands in for them.
std::string Settings::UrlHost() const {
    if (!public_host.empty())
        return public_host;
    if (bind.empty() || bind == "0.0.0.0" || bind == "::")
        return "127.0.0.1";
    return bind;
}

// A variable that is set but empty counts as unset. With neither variable the result is a relative
// path, so it depends on the directory the server is started in.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tessaro-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tessaro-server";
    return "tessaro-server-data";
}

SettingsResult ParseSettings(const std::vector<std::string>& args) {
    // Declared before the parser, whose callbacks write straight into its settings.
    SettingsResult result;
    program::ProgramOptions parser("tessaro-server",
                                   "The Tessaro development game server: rules, lobby, computer players, "
                                   "uploads, SQLite store. Runs until SIGINT or SIGTERM; SIGHUP is logged.");
    Declare(parser, result.settings);
    parser.Set_Footer(
        "Config file: DATA_DIR/server.conf, \"name = value\" lines of the settings above "
        "(without \"--\"; not data-dir); an option given here wins. An unknown name is a warning.");
    std::ostringstream out, err;
    // A code means the program should end: 0 after a text such as the help, otherwise a bad
    // command line. Returning here leaves the data folder and its config file unread.
    if (auto code = parser.Parse(args, out, err)) {
        result.help = *code == 0;
        result.output = out.str();
        result.error = err.str();
        return result;
    }
    // Has to stand between the two steps: the flags may have set the folder, and ConfigFile()
    // builds its path from it. An empty --data-dir gets the default as well.
    if (result.settings.data_dir.empty())
        result.settings.data_dir = DefaultDataDir();
    try {
        const auto file = program::ConfigFile::Read(result.settings.ConfigFile());
        // Checked by hand, since data-dir is missing from ConfigKeys() and would otherwise count
        // as an unknown name, which only earns a warning.
        for (const auto& entry : file.Entries())
            if (entry.key == "data-dir")
                throw std::invalid_argument(file.Where(entry) +
                                            ": data-dir cannot be set inside the data folder");
        result.warnings = parser.Apply_Config(file, ConfigKeys());
    } catch (const std::invalid_argument& e) {
        // Only invalid_argument becomes a message; other exceptions go on to the caller. What the
        // flags set stays in the result.
        result.error = std::string("tessaro-server: ") + e.what() + "\n";
    }
    return result;
}

} // namespace server
