#include "session/TClient_Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace {

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// A host name, a dotted address or an IPv6 address: nothing that could turn
// the upload URL into another address or path.
void Check_Host(const std::string& host, const std::string& from) {
    const bool ok = !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
    if (!ok) {
        throw std::invalid_argument("bad game server host \"" + host + "\" (" + from + ")");
    }
}

void Check_Port(const std::string& port, const std::string& from) {
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
        throw std::invalid_argument("bad game server port \"" + port + "\" (" + from + ")");
    }
}

std::filesystem::path Xdg_Folder(const TClient_Config::Environment& env, const char* variable,
                                 const char* fallback) {
    if (auto dir = env(variable); dir && !dir->empty()) {
        return std::filesystem::path(*dir) / "tessaro";
    }
    const auto home = env("HOME");
    return std::filesystem::path(home && !home->empty() ? *home : ".") / fallback / "tessaro";
}

// "key = value" lines; "#" starts a comment line.
void Read_Config_File(const std::filesystem::path& file, TClient_Config& config, bool host_given,
                      bool port_given) {
    std::ifstream in(file);
    if (!in) {
        return; // no config file: the defaults
    }
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const auto where = file.string() + " line " + std::to_string(line_no);
        const auto eq = text.find('=');
        if (eq == std::string::npos) {
            throw std::invalid_argument("expected \"key = value\" in " + where);
        }
        const std::string key = Trim(std::string_view(text).substr(0, eq));
        const std::string value = Trim(std::string_view(text).substr(eq + 1));
        if (key == "host") {
            Check_Host(value, where);
            if (!host_given) {
                config.Host = value;
            }
        } else if (key == "port") {
            Check_Port(value, where);
            if (!port_given) {
                config.Port = value;
            }
        } else if (key == "upload_port") {
            Check_Port(value, where);
            config.Upload_Port = std::stoi(value);
        } else if (key == "upload_token") {
            config.Upload_Token = value;
        }
        config.File_Settings[key] = value; // other parts of the client read their own keys
    }
}

TClient_Config& The_Current() {
    static TClient_Config config = [] {
        TClient_Config c;
        c.Data_Dir = Xdg_Folder(TClient_Config::System_Environment, "XDG_DATA_HOME", ".local/share");
        c.Config_Dir = Xdg_Folder(TClient_Config::System_Environment, "XDG_CONFIG_HOME", ".config");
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
    if (flags.Data_Dir) {
        config.Data_Dir = *flags.Data_Dir;
        config.Config_Dir = *flags.Data_Dir;
    } else {
        config.Data_Dir = Xdg_Folder(env, "XDG_DATA_HOME", ".local/share");
        config.Config_Dir = Xdg_Folder(env, "XDG_CONFIG_HOME", ".config");
    }

    bool host_given = false;
    if (flags.Host) {
        Check_Host(*flags.Host, "--host");
        config.Host = *flags.Host;
        host_given = true;
    } else if (auto host = env("TESSARO_HOST"); host && !host->empty()) {
        Check_Host(*host, "TESSARO_HOST");
        config.Host = *host;
        host_given = true;
    }
    if (flags.Port) {
        Check_Port(*flags.Port, "--port");
        config.Port = *flags.Port;
    }
    Read_Config_File(config.Config_Dir / "tessaro.conf", config, host_given, flags.Port.has_value());
    if (flags.Upload_Port) {
        Check_Port(*flags.Upload_Port, "--upload-port");
        config.Upload_Port = std::stoi(*flags.Upload_Port);
    }
    return config;
}

const TClient_Config& TClient_Config::Current() {
    return The_Current();
}

void TClient_Config::Set_Current(TClient_Config config) {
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
            return value->rfind("zh", 0) == 0;
        }
    }
    return false;
}

std::optional<std::string> TClient_Config::System_Environment(const char* name) {
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}
