#pragma once

#include "engine/headless/Headless.h"

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Headless frames of the game clock until done() holds, with a little real
// time between them for loopback transfers; false when `seconds` of game
// time pass first.
inline bool Frames_Until(const std::function<bool()>& done, double seconds = 20) {
    return engine::headless::Headless::RunUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return done();
        },
        seconds);
}

} // namespace test_support
