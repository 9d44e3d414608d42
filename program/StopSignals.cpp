#include "program/StopSignals.h"

#include <csignal>

namespace program {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void Note(int signal) {
    g_signal = signal;
}

} // namespace

void StopSignals::Install() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or poll returns, so the loop sees the
    // request at once. SA_RESETHAND: the second signal is the default one.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignals::Requested() {
    return g_signal != 0;
}

int StopSignals::Signal() {
    return g_signal;
}

void StopSignals::Reset() {
    g_signal = 0;
}

} // namespace program
