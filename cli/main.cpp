// tessaro-cli: the protocol console. Drives the real session client and
// transport with a frame loop of about 60 frames per second; commands come
// one per line from stdin or a script file. Every debug-log line prints as
// "log: ...", every delivered event as "event: NAME {parameters}".

#include "cli/Console.h"
#include "cli/Event_Log.h"
#include "cli/Lobby_Commands.h"
#include "cli/Request_Table.h"
#include "cli/Server_Notices.h"
#include "cli/Session_Commands.h"
#include "cli/State_Watch.h"
#include "cli/Table_Commands.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "program/ProgramOptions.h"
#include "program/StopSignals.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "table/TService_Clients.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// What the command line asked for. An absent Script means stdin, which is different from a script
// with an empty name: that one is opened and can fail.
struct Arguments {
    TClient_Config::Flags Flags;
    std::optional<std::string> Script;
};

// The option callbacks keep a reference to args and write to it during Parse, so args must outlive
// the parser's use. Options not given leave their fields untouched, which lets the configuration
// supply the value.
void Declare(program::ProgramOptions& parser, Arguments& args) {
    CLI::App& cli = parser.App();
    cli.add_option_function<std::string>(
           "--host", [&args](const std::string& v) { args.Flags.Host = v; },
           "Game server host name or address (default: TESSARO_HOST, else the config file, else 127.0.0.1)")
        ->type_name("HOST");
    cli.add_option_function<std::string>(
           "--port", [&args](const std::string& v) { args.Flags.Port = v; },
           "Game server TCP port (default: 9500)")
        ->type_name("PORT");
    cli.add_option_function<std::string>(
           "--data-dir", [&args](const std::string& v) { args.Flags.Data_Dir = v; },
           "Folder of the preferences; it then also holds tessaro.conf (default: $XDG_DATA_HOME/tessaro)")
        ->type_name("DIR");
    cli.add_option_function<std::string>(
           "--script", [&args](const std::string& v) { args.Script = v; },
           "Reads the commands from the file instead of stdin; a failed command then ends the run (exit 1)")
        ->type_name("FILE");
}

// Lists the commands the console knows at the time of the call, so it must run after all of them
// are added. It also runs before the configuration is loaded, so the path shown does not follow a
// --data-dir on the same line.
std::string Footer(const cli::Console& console) {
    return "Reads commands one per line from stdin or the script. Exit code: 0 after quit or the end of the "
           "input, 1 after a failed wait (its event not delivered in time, or the connection failed first) "
           "or, "
           "unless the input is a terminal, a failed command (a request before connect, say), 2 for a "
           "bad command line, 128 + the signal after SIGINT or SIGTERM (it signs out first).\n"
           "Config file: " +
           TClient_Config::Current().Config_File().string() +
           " (DIR/tessaro.conf with --data-dir DIR), the game's file: its host, port and device_id lines "
           "count "
           "here.\n\nCommands:\n" +
           console.Usage();
}

} // namespace

// Works in a fixed order: register commands, parse the command line, load the configuration, open
// the input, start the services, run, sign out. Failures up to opening the script return before
// the services start, so they need no sign-out.
int main(int argc, char** argv) {
    // The command table first: --help lists it.
    cli::Console console(std::cout);
    cli::Event_Log events(console);
    events.Add_Commands();
    cli::Server_Notices notices(console); // after the event's own line
    cli::Add_Session_Commands(console, events);
    cli::Request_Table requests;
    cli::Add_Lobby_Commands(console, requests);
    cli::Add_Table_Commands(console, requests);
    // Must follow the lobby and table registrations, because the list of requests in the help is
    // taken at this call.
    requests.Add_Command(console);
    // Subscribes after the event log and the notices, so that its state lines come after theirs
    // for the same event.
    cli::State_Watch watch(console);
    watch.Add_Command();

    Arguments args;
    program::ProgramOptions parser("tessaro-cli", "The Tessaro protocol console: connect, sign in, send any "
                                                  "record, print every log line and event.");
    Declare(parser, args);
    parser.Set_Footer(Footer(console));
    // A value means the run ends here with that exit code. An empty result means parsing succeeded
    // and args is filled.
    if (auto code = parser.Parse({argv + 1, argv + argc}, std::cout, std::cerr)) {
        return *code;
    }
    TClient_Config config;
    // An invalid_argument from loading or applying the configuration is treated as a bad command
    // line and exits with 2. Warnings are printed and do not stop the run.
    try {
        config = TClient_Config::Load(args.Flags);
        for (const auto& warning : parser.Apply_Config(config.File, {}, TClient_Config::Config_Keys())) {
            std::cerr << "tessaro-cli: warning: " << warning << "\n";
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "tessaro-cli: " << e.what() << "\n";
        return 2;
    }
    // Descriptor 0 is stdin and stays in use unless a script is opened.
    int fd = 0;
    if (args.Script) {
        fd = ::open(args.Script->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::cerr << "tessaro-cli: cannot open " << *args.Script << ": " << std::strerror(errno) << "\n";
            return 2;
        }
    }

    // Set before the client is obtained below, so that log lines from its start are printed too.
    // The sink refers to the local console and must be removed before main returns.
    engine::Debug::SetSink([&console](std::string_view line) { console.Print("log", line); });
    // The loaded settings become current and the preferences are opened before main registers the
    // services and takes the client, so code that reads either from then on finds the values of
    // this run.
    TClient_Config::Set_Current(config);
    engine::PlayerPrefs::Open(config.Prefs_File());
    TService_Clients::Register();
    TClient& client = TClient::Instance();
    // Each frame the console runs updates the client. Connect_Failure and the waits depend on this
    // to receive events.
    console.Set_Frame([&client] { client.Update(); });

    program::StopSignals::Install();
    // The second argument is true only for stdin on a terminal. A script is not interactive even
    // if its path names a terminal, so a failed command ends it.
    const int code = console.Run(fd, !args.Script && ::isatty(fd));

    // Reached for each code Run returns, so a failed wait or a stop signal also signs out.
    client.Req_Logout();
    engine::PlayerPrefs::Save(); // the per-user voice switches are written without a save of their own
    // Detaches the sink while the console still exists, since later log lines would otherwise
    // reach a destroyed object.
    engine::Debug::SetSink({});
    // Closes only a script opened here and leaves stdin alone.
    if (fd != 0) {
        ::close(fd);
    }
    return code;
}
