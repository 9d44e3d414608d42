/*
 * Builds the client's settings from flags, environment and config file, checking hosts and ports
 * as they come in, and holds the process-wide copy. Load settles the folders first because they
 * decide where the config file lies, then takes host and port, and reads the file after that,
 * telling it which values are already fixed. Until Set_Current is called, the shared copy has only
 * the defaults and the folders: neither the file nor TESSARO_HOST has been looked at. The
 * environment is reached through a function, so a caller can supply its own.
 */
#include "session/TClient_Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

// A host name, a dotted address or an IPv6 address: nothing that could turn
// the upload URL into another address or path.
void Check_Host(const std::string& host, const std::string& from) {
    // Slashes, spaces, "@" and brackets are refused; an IPv6 address is written bare, and
    // Upload_Url adds the brackets. The cast matters because isalnum is undefined for negative
    // char values.
    const bool ok = !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
    if (!ok) {
        throw std::invalid_argument("bad game server host \"" + host + "\" (" + from + ")");
    }
}

void Check_Port(const std::string& port, const std::string& from) {
    // The length limit comes before std::stoi so that the number is at most 99999 and cannot
    // overflow. "70000" passes this step and fails the range test below; an empty text stops here
    // and never reaches std::stoi, which would throw its own error.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
        throw std::invalid_argument("bad game server port \"" + port + "\" (" + from + ")");
    }
}

// An empty variable counts as unset. With XDG_DATA_HOME=/data the result is /data/tessaro; without
// it and with HOME=/home/me it is /home/me/.local/share/tessaro. Without HOME too, the path is
// relative to the working directory.
std::filesystem::path Xdg_Folder(const TClient_Config::Environment& env, const char* variable,
                                 const char* fallback) {
    if (auto dir = env(variable); dir && !dir->empty()) {
        return std::filesystem::path(*dir) / "tessaro";
    }
    const auto home = env("HOME");
    return std::filesystem::path(home && !home->empty() ? *home : ".") / fallback / "tessaro";
}

void Read_Config_File(const std::filesystem::path& file, TClient_Config& config, bool host_given,
                      bool port_given) {
    config.File = program::ConfigFile::Read(file);
    for (const auto& entry : config.File.Entries()) {
        const auto where = config.File.Where(entry);
        if (entry.key == "host") {
            // Checked even when a flag or the environment has already fixed the host, so a bad
            // line is reported either way. The same holds for the port.
            Check_Host(entry.value, where);
            if (!host_given) {
                config.Host = entry.value;
            }
        } else if (entry.key == "port") {
            Check_Port(entry.value, where);
            if (!port_given) {
                config.Port = entry.value;
            }
        } else if (entry.key == "upload_port") {
            Check_Port(entry.value, where);
            // No "given" test is needed here, because Load applies the upload port flag after the
            // file.
            config.Upload_Port = std::stoi(entry.value);
        } else if (entry.key == "upload_token") {
            config.Upload_Token = entry.value;
        }
        // Holds the file's own values: "host" here can differ from config.Host when a flag won. If
        // a key repeats among the entries, the later one stays.
        config.File_Settings[entry.key] = entry.value; // other parts of the client read their own keys
    }
}

// Built on first use, which is when the folder variables are read.
TClient_Config& The_Current() {
    static TClient_Config config = [] {
        TClient_Config c;
        c.Data_Dir = Xdg_Folder(TClient_Config::System_Environment, "XDG_DATA_HOME", ".local/share");
        c.Config_Dir = Xdg_Folder(TClient_Config::System_Environment, "XDG_CONFIG_HOME", ".config");
        c.State_Dir = Xdg_Folder(TClient_Config::System_Environment, "XDG_STATE_HOME", ".local/state");
        return c;
    }();
    return config;
}

} // namespace

TClient_Config TClient_Config::Load(const Flags& flags) {
    return Load(flags, System_Environment);
}

TClient_Config TClient_Config::Load(const Flags& flags, const Environment& env) {
    TClient_Config config;
    // One folder then serves all three uses, so the config file is looked for there too.
    if (flags.Data_Dir) {
        config.Data_Dir = *flags.Data_Dir;
        config.Config_Dir = *flags.Data_Dir;
        config.State_Dir = *flags.Data_Dir;
    } else {
        config.Data_Dir = Xdg_Folder(env, "XDG_DATA_HOME", ".local/share");
        config.Config_Dir = Xdg_Folder(env, "XDG_CONFIG_HOME", ".config");
        config.State_Dir = Xdg_Folder(env, "XDG_STATE_HOME", ".local/state");
    }

    bool host_given = false;
    if (flags.Host) {
        Check_Host(*flags.Host, "--host");
        config.Host = *flags.Host;
        // An empty TESSARO_HOST counts as not set, while an empty --host fails the check and
        // throws.
        host_given = true;
    } else if (auto host = env("TESSARO_HOST"); host && !host->empty()) {
        Check_Host(*host, "TESSARO_HOST");
        config.Host = *host;
        host_given = true;
    }
    // The port has no environment variable; only the flag outranks the file.
    if (flags.Port) {
        Check_Port(*flags.Port, "--port");
        config.Port = *flags.Port;
    }
    // Has to come after the folders are chosen, since Config_File builds its path from Config_Dir.
    Read_Config_File(config.Config_File(), config, host_given, flags.Port.has_value());
    if (flags.Upload_Port) {
        Check_Port(*flags.Upload_Port, "--upload-port");
        config.Upload_Port = std::stoi(*flags.Upload_Port);
    }
    return config;
}

// A key that a part of the client starts to read belongs in this set. Loading does not consult it:
// unlisted keys still land in File_Settings.
const std::set<std::string>& TClient_Config::Config_Keys() {
    static const std::set<std::string> keys = {
        "host",   "port",       "device_id", "upload_port", "upload_token", // the session
        "window", "fullscreen", "ca_file",   "font",        "font_index",
        "assets", "renderer", // the game window
    };
    return keys;
}

const TClient_Config& TClient_Config::Current() {
    return The_Current();
}

void TClient_Config::Set_Current(TClient_Config config) {
    // Replaces the contents in place, so references from Current show the new values, but
    // iterators into File_Settings taken earlier must not be used any more.
    The_Current() = std::move(config);
}

std::string TClient_Config::Upload_Url() const {
    const bool ipv6 = Host.find(':') != std::string::npos;
    return "https://" + (ipv6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Upload_Port) + "/";
}

std::filesystem::path TClient_Config::Prefs_File() const {
    return Data_Dir / "preferences.txt";
}

bool TClient_Config::Device_Language_Is_Chinese() {
    return Device_Language_Is_Chinese(System_Environment);
}

bool TClient_Config::Device_Language_Is_Chinese(const Environment& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = env(name); value && !value->empty()) {
            // The first non-empty variable decides, even against a later one: LC_ALL=en_US with
            // LANG=zh_TW gives false. rfind from position 0 tests only the start, so "zh_TW.UTF-8"
            // matches.
            return value->rfind("zh", 0) == 0;
        }
    }
    return false;
}

// A variable that is set but empty comes back as an empty string, not as absent, which is why
// callers test for both. The copy stays valid if the environment changes later.
std::optional<std::string> TClient_Config::System_Environment(const char* name) {
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}
