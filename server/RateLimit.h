#pragma once

#include <chrono>

namespace server {

// A token bucket: a burst of `burst` at once, then `per_second` a second.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(double burst, double per_second);

    // True when one more may go now; takes it.
    bool Take(Clock::time_point now);

private:
    double FBurst;
    double FPerSecond;
    double FTokens;
    Clock::time_point FLast{};
    bool FStarted = false;
};

} // namespace server
