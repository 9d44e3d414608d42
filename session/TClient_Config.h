#pragma once

#include "program/ConfigFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

// Where the client talks to and where it keeps its files. The game server
// host is one setting, taken from the first of: the command-line flag, the
// environment variable TESSARO_HOST, the line "host = ..." of the file
// "tessaro.conf" in the config folder, and "127.0.0.1". The TCP port and the
// upload base URL follow from it.
//
// The data folder (preferences, picture cache) is $XDG_DATA_HOME/tessaro
// (~/.local/share/tessaro), the config folder $XDG_CONFIG_HOME/tessaro
// (~/.config/tessaro), the state folder (the log files)
// $XDG_STATE_HOME/tessaro (~/.local/state/tessaro); a data-folder flag moves
// all three.
struct TClient_Config {
    // The command line's part of the settings; absent: not given.
    struct Flags {
        std::optional<std::string> Host;
        std::optional<std::string> Port;
        std::optional<std::string> Upload_Port;
        std::optional<std::filesystem::path> Data_Dir;
    };
    // Reads one environment variable; absent when unset.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    static constexpr const char* Default_Host = "127.0.0.1";
    static constexpr const char* Default_Port = "9500";
    static constexpr int Default_Upload_Port = 19501;
    // The access text the upload endpoint expects with a voice message; the
    // server's "upload_token" setting, the same by default.
    static constexpr const char* Default_Upload_Token = "tessa";

    std::string Host = Default_Host;
    std::string Port = Default_Port;
    // The config file's "upload_port" and "upload_token" lines.
    int Upload_Port = Default_Upload_Port;
    std::string Upload_Token = Default_Upload_Token;
    std::filesystem::path Data_Dir;
    std::filesystem::path Config_Dir;
    std::filesystem::path State_Dir;
    // Every "key = value" line of the config file, also those of other parts
    // ("device_id" names the device at sign-in in place of its hardware
    // address, for several clients on one machine).
    std::map<std::string, std::string> File_Settings;
    // The same lines with their line numbers, for warnings.
    program::ConfigFile File;

    // The config file: "tessaro.conf" in the config folder.
    std::filesystem::path Config_File() const { return Config_Dir / "tessaro.conf"; }
    // Every key of the config file that some part of the client reads: the
    // session's (host, port, device_id, upload_port, upload_token) and the game window's (app/AppOptions).
    // The console reads the same file and must not warn about the game's keys.
    static const std::set<std::string>& Config_Keys();

    // The settings from the flags, the environment and the config file.
    // Throws std::invalid_argument with a message for a bad host, port or
    // config file line.
    static TClient_Config Load(const Flags& flags);
    static TClient_Config Load(const Flags& flags, const Environment& env);

    // The process-wide settings that the session client connects with.
    static const TClient_Config& Current();
    static void Set_Current(TClient_Config config);

    // "https://HOST:UPLOAD_PORT/" (19501 unless the config file says otherwise).
    std::string Upload_Url() const;
    // The preference store's file in the data folder.
    std::filesystem::path Prefs_File() const;

    // Whether the desktop's language is Chinese: the first of LC_ALL,
    // LC_MESSAGES and LANG that is set and not empty starts with "zh".
    static bool Device_Language_Is_Chinese();
    static bool Device_Language_Is_Chinese(const Environment& env);

    // The process environment.
    static std::optional<std::string> System_Environment(const char* name);
};
