#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Calls step() (a frame: pump the client) until done() holds or the time is
// up; returns done().
template <class Step, class Done>
bool Pump_Until(Step&& step, Done&& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        step();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace test_support
