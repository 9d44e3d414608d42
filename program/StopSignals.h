#pragma once

namespace program {

// SIGINT and SIGTERM as a request to stop: the handler only notes the
// signal, and the program's loop ends the way it ends by itself (last
// screenshot, report, sign-out). A second signal ends the process at once.
class StopSignals {
public:
    static void Install();
    static bool Requested();
    // The signal that asked to stop, 0 before one came.
    static int Signal();
    // The exit code of a stop by signal: 128 + the signal, as a shell shows it.
    static int Exit_Code() { return 128 + Signal(); }
    // Forgets a noted signal (tests).
    static void Reset();
};

} // namespace program
