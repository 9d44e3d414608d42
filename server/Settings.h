#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Everything the server can be told from outside. Flags win over the config
// file "server.conf" in the data folder, which wins over the defaults.
struct Settings {
    std::string bind = "127.0.0.1";
    int port = 9500;         // 0 picks a free port (tests)
    int upload_port = 19501; // 0 picks a free port (tests)
    // What the upload endpoint admits: connections from one address and in
    // all, and the time from a connection's accept until its request is in.
    int upload_connections_per_address = 8;
    int upload_connections = 64;
    std::chrono::milliseconds upload_request_time{10000};
    std::filesystem::path data_dir;
    // Shared with the client's voice upload; only ever compared, never logged.
    std::string upload_token = "tessa";
    std::optional<std::uint64_t> seed;
    // Host name that goes into upload addresses and the certificate; empty
    // means the bind address (or 127.0.0.1 when bound to every interface).
    std::string public_host;
    int io_threads = 2;
    int rooms_per_area = 30; // rooms of each lobby area, and so its tables

    // A frame that does not arrive whole within this closes its connection;
    // the unfinished frames of all connections hold at most these bytes.
    std::chrono::milliseconds frame_time{5000};
    int unfinished_frame_bytes = 16 * 1024 * 1024;
    // A person's chat lines: a burst of this many, then this many a second.
    int chat_burst = 5;
    int chat_per_second = 2;

    std::chrono::milliseconds ping_interval{10000};
    int ping_misses = 3; // unanswered pings before the connection is closed

    int seed_users = 0; // made-up players added at start (tests, benchmarks)
    int start_chips = 10000;
    int free_chip_amount = 2000;
    int free_chip_daily_limit = 5;

    // Table time limits, used by the table module.
    std::chrono::milliseconds turn_time{15000};
    std::chrono::milliseconds claim_time{8000};
    std::chrono::milliseconds join_wait_time{15000};
    // The pause after a round over (the scoring on the clients); none: the
    // default 10 s, shortened like the other pauses with the turn time.
    std::optional<std::chrono::milliseconds> round_over_time;
    // A development aid: each table logs the table as a player sees it
    // whenever it asks that player for a turn or resynchronises them. It
    // shows the player's hidden hand, so it is off unless asked for.
    bool log_table_views = false;

    std::string UrlHost() const;
    std::filesystem::path ConfigFile() const { return data_dir / "server.conf"; }
};

struct SettingsResult {
    Settings settings;
    std::string error; // empty when the settings are usable; else the message to print
    bool help = false; // --help or --version: `output` is the text, and the program ends
    std::string output;
    // Config file lines that were ignored (an unknown name), each naming file and line.
    std::vector<std::string> warnings;
};

// Reads flags ("--name value" or "--name=value"), then the config file of the
// data folder for every key the flags did not give.
SettingsResult ParseSettings(const std::vector<std::string>& args);

std::filesystem::path DefaultDataDir();

} // namespace server
