#include "server/Settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace server {

namespace {

using Apply = std::function<std::string(Settings&, const std::string&)>;

std::string Trim(std::string s) {
    const auto* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

template <typename T> std::string ParseNumber(const std::string& text, T& out, T min, T max) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return "not a number in " + std::to_string(min) + ".." + std::to_string(max) + ": \"" + text + "\"";
    out = value;
    return {};
}

Apply Int(int Settings::*field, int min, int max) {
    return [=](Settings& s, const std::string& v) { return ParseNumber(v, s.*field, min, max); };
}

Apply Millis(std::chrono::milliseconds Settings::*field) {
    return [=](Settings& s, const std::string& v) {
        long long ms = 0;
        auto err = ParseNumber<long long>(v, ms, 1, 24LL * 3600 * 1000);
        if (err.empty())
            s.*field = std::chrono::milliseconds(ms);
        return err;
    };
}

Apply Text(std::string Settings::*field) {
    return [=](Settings& s, const std::string& v) {
        s.*field = v;
        return std::string();
    };
}

const std::map<std::string, Apply>& Keys() {
    static const std::map<std::string, Apply> keys = {
        {"bind", Text(&Settings::bind)},
        {"port", Int(&Settings::port, 0, 65535)},
        {"upload-port", Int(&Settings::upload_port, 0, 65535)},
        {"upload-connections-per-address", Int(&Settings::upload_connections_per_address, 1, 10000)},
        {"upload-connections", Int(&Settings::upload_connections, 1, 10000)},
        {"upload-request-time-ms", Millis(&Settings::upload_request_time)},
        {"data-dir",
         [](Settings& s, const std::string& v) {
             s.data_dir = v;
             return std::string();
         }},
        {"upload-token", Text(&Settings::upload_token)},
        {"seed",
         [](Settings& s, const std::string& v) {
             std::uint64_t seed = 0;
             auto err = ParseNumber<std::uint64_t>(v, seed, 0, UINT64_MAX);
             if (err.empty())
                 s.seed = seed;
             return err;
         }},
        {"public-host", Text(&Settings::public_host)},
        {"io-threads", Int(&Settings::io_threads, 1, 64)},
        {"rooms-per-area", Int(&Settings::rooms_per_area, 1, 10000)},
        {"frame-time-ms", Millis(&Settings::frame_time)},
        {"unfinished-frame-bytes", Int(&Settings::unfinished_frame_bytes, 64 * 1024, 2000000000)},
        {"chat-burst", Int(&Settings::chat_burst, 1, 1000000000)},
        {"chat-per-second", Int(&Settings::chat_per_second, 0, 1000000000)},
        {"ping-interval-ms", Millis(&Settings::ping_interval)},
        {"ping-misses", Int(&Settings::ping_misses, 1, 100)},
        {"seed-users", Int(&Settings::seed_users, 0, 1000000)},
        {"start-chips", Int(&Settings::start_chips, 0, 2000000000)},
        {"free-chip-amount", Int(&Settings::free_chip_amount, 0, 2000000000)},
        {"free-chip-daily-limit", Int(&Settings::free_chip_daily_limit, 0, 1000000)},
        {"turn-time-ms", Millis(&Settings::turn_time)},
        {"claim-time-ms", Millis(&Settings::claim_time)},
        {"join-wait-time-ms", Millis(&Settings::join_wait_time)},
    };
    return keys;
}

std::string ApplyKey(Settings& s, const std::string& key, const std::string& value,
                     const std::string& where) {
    auto it = Keys().find(key);
    if (it == Keys().end())
        return where + ": unknown setting \"" + key + "\"";
    auto err = it->second(s, value);
    return err.empty() ? err : where + ": " + key + ": " + err;
}

std::string ReadConfigFile(Settings& s, const std::map<std::string, std::string>& given) {
    std::ifstream in(s.ConfigFile());
    if (!in)
        return {};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        auto eq = line.find('=');
        auto where = s.ConfigFile().string() + ":" + std::to_string(number);
        if (eq == std::string::npos)
            return where + ": expected key = value";
        auto key = Trim(line.substr(0, eq));
        if (key == "data-dir")
            return where + ": data-dir cannot be set inside the data folder";
        if (given.count(key))
            continue;
        if (auto err = ApplyKey(s, key, Trim(line.substr(eq + 1)), where); !err.empty())
            return err;
    }
    return {};
}

} // namespace

std::string Settings::UrlHost() const {
    if (!public_host.empty())
        return public_host;
    if (bind.empty() || bind == "0.0.0.0" || bind == "::")
        return "127.0.0.1";
    return bind;
}

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tessaro-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tessaro-server";
    return "tessaro-server-data";
}

SettingsResult ParseSettings(const std::vector<std::string>& args) {
    SettingsResult result;
    std::map<std::string, std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        if (arg.rfind("--", 0) != 0) {
            result.error = "unexpected argument \"" + arg + "\"";
            return result;
        }
        auto key = arg.substr(2);
        std::string value;
        if (auto eq = key.find('='); eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.resize(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            result.error = "--" + key + " needs a value";
            return result;
        }
        given[key] = value;
    }
    for (const auto& [key, value] : given) {
        if (auto err = ApplyKey(result.settings, key, value, "--" + key); !err.empty()) {
            result.error = err;
            return result;
        }
    }
    if (result.settings.data_dir.empty())
        result.settings.data_dir = DefaultDataDir();
    result.error = ReadConfigFile(result.settings, given);
    return result;
}

std::string SettingsUsage() {
    std::string text = "usage: tessaro-server [--name value]...\nsettings (also \"name = value\" lines in "
                       "DATA_DIR/server.conf):\n";
    for (const auto& [key, apply] : Keys())
        text += "  --" + key + "\n";
    return text;
}

} // namespace server
