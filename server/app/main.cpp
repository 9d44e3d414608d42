#include "engine/Debug.h"
#include "server/ServerCore.h"

#include <csignal>
#include <cstdio>
#include <exception>

// Runs the development server until SIGINT or SIGTERM.
int main(int argc, char** argv) {
    auto parsed = server::ParseSettings({argv + 1, argv + argc});
    if (parsed.help) {
        std::fputs(server::SettingsUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tessaro-server: %s\n%s", parsed.error.c_str(), server::SettingsUsage().c_str());
        return 2;
    }
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before any thread starts, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        server::ServerCore core(parsed.settings);
        core.Start();
        std::printf("%s\n", core.ListeningLine().c_str());
        std::fflush(stdout);
        int sig = 0;
        sigwait(&stop_signals, &sig);
        engine::Debug::Log("server: stopping");
        core.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaro-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
