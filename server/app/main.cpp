#include "engine/Debug.h"
#include "program/LogTime.h"
#include "server/ServerCore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace {

// Log lines on stderr, each with its time, unless the system journal keeps
// them (it stamps every line itself and sets JOURNAL_STREAM).
void Stamp_Log_Lines() {
    if (const char* journal = std::getenv("JOURNAL_STREAM"); journal && *journal)
        return;
    engine::Debug::SetSink(
        [](std::string_view line) { std::cerr << program::Log_Time() << " " << line << std::endl; });
}

} // namespace

// Runs the development server until SIGINT or SIGTERM; SIGHUP is logged and
// changes nothing (the settings are read at start only).
int main(int argc, char** argv) {
    auto parsed = server::ParseSettings({argv + 1, argv + argc});
    if (parsed.help) {
        std::fputs(parsed.output.c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fputs(parsed.error.c_str(), stderr);
        return 2;
    }
    Stamp_Log_Lines();
    for (const auto& warning : parsed.warnings)
        engine::Debug::Log("server: warning: " + warning);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before any thread starts, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        server::ServerCore core(parsed.settings);
        core.Start();
        std::printf("%s\n", core.ListeningLine().c_str());
        std::fflush(stdout);
        int sig = 0;
        while (sigwait(&signals, &sig) == 0 && sig == SIGHUP)
            engine::Debug::Log(
                "server: SIGHUP received; the settings are read at start only, nothing changes");
        engine::Debug::Log(std::string("server: stopping (") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ")");
        core.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaro-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
