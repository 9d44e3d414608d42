// tessaro-cli: the protocol console. Drives the real session client and
// transport with a frame loop of about 60 frames per second; commands come
// one per line from stdin or a script file. Every debug-log line prints as
// "log: ...", every delivered event as "event: NAME {parameters}".

#include "cli/Console.h"
#include "cli/Event_Log.h"
#include "cli/Lobby_Commands.h"
#include "cli/Request_Table.h"
#include "cli/Session_Commands.h"
#include "cli/State_Watch.h"
#include "cli/Table_Commands.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "table/TService_Clients.h"

#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* Usage = "usage: tessaro-cli [--host H] [--port P] [--data-dir DIR] [--script FILE]\n"
                              "Reads commands one per line from stdin or the script; \"help\" lists them.\n"
                              "Exit code: 0 after quit or the end of the input, 1 after a failed wait (or a\n"
                              "failed command of a script), 2 for a bad command line.\n";

struct Arguments {
    TClient_Config::Flags Flags;
    std::optional<std::string> Script;
    bool Help = false;
};

// Throws std::invalid_argument for a bad command line.
Arguments Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            args.Help = true;
            continue;
        }
        if (i + 1 >= argc) {
            throw std::invalid_argument(flag == "--host" || flag == "--port" || flag == "--data-dir" ||
                                                flag == "--script"
                                            ? flag + " needs a value"
                                            : "unknown argument " + flag);
        }
        const std::string value = argv[++i];
        if (flag == "--host") {
            args.Flags.Host = value;
        } else if (flag == "--port") {
            args.Flags.Port = value;
        } else if (flag == "--data-dir") {
            args.Flags.Data_Dir = value;
        } else if (flag == "--script") {
            args.Script = value;
        } else {
            throw std::invalid_argument("unknown argument " + flag);
        }
    }
    return args;
}

} // namespace

int main(int argc, char** argv) {
    // The command table first: --help lists it.
    cli::Console console(std::cout);
    cli::Event_Log events(console);
    events.Add_Commands();
    cli::Add_Session_Commands(console, events);
    cli::Request_Table requests;
    cli::Add_Lobby_Commands(console, requests);
    cli::Add_Table_Commands(console, requests);
    requests.Add_Command(console);
    cli::State_Watch watch(console);
    watch.Add_Command();

    Arguments args;
    TClient_Config config;
    try {
        args = Parse(argc, argv);
        if (args.Help) {
            std::cout << Usage << "\nCommands:\n" << console.Usage();
            return 0;
        }
        config = TClient_Config::Load(args.Flags);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tessaro-cli: " << e.what() << "\n" << Usage;
        return 2;
    }
    int fd = 0;
    if (args.Script) {
        fd = ::open(args.Script->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::cerr << "tessaro-cli: cannot open " << *args.Script << ": " << std::strerror(errno) << "\n";
            return 2;
        }
    }

    engine::Debug::SetSink([&console](std::string_view line) { console.Print("log", line); });
    TClient_Config::Set_Current(config);
    engine::PlayerPrefs::Open(config.Prefs_File());
    TService_Clients::Register();
    TClient& client = TClient::Instance();
    console.Set_Frame([&client] { client.Update(); });

    const int code = console.Run(fd, !args.Script && ::isatty(fd));

    client.Req_Logout();
    engine::PlayerPrefs::Save(); // the per-user voice switches are written without a save of their own
    engine::Debug::SetSink({});
    if (fd != 0) {
        ::close(fd);
    }
    return code;
}
