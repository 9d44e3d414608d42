#pragma once

#include "app/AppOptions.h"

#include <chrono>
#include <string>
#include <vector>

namespace app {

// One run of the client: settings, the SDL backend (a window, or offscreen
// with --headless), the first scene and the frame loop until the player
// quits or the frame limit is reached. Every debug-log line is printed as
// "log: ...", so a headless run shows what happens.
class App {
public:
    using Clock = std::chrono::steady_clock;

    // The exit code: 0 after a normal end, 1 when a screenshot could not be
    // written or nothing could be drawn, 2 for a bad command line or config.
    static int Main(const std::vector<std::string>& args, Clock::time_point started = Clock::now());
};

} // namespace app
