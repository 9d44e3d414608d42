/*
 * Refills the bucket by the time since the last call, then takes one whole token or refuses. With
 * a burst of 3 and 2 a second, three pass at once and a fourth half a second later.
 */
#include "server/RateLimit.h"

#include <algorithm>

namespace server {

// The burst is at least 1, since a smaller bucket could never hold the whole token Take needs.
RateLimit::RateLimit(double burst, double per_second)
    : FBurst(std::max(1.0, burst)), FPerSecond(std::max(0.0, per_second)), FTokens(FBurst) {}

bool RateLimit::Take(Clock::time_point now) {
    if (FStarted && now > FLast)
        FTokens = std::min(FBurst, FTokens + std::chrono::duration<double>(now - FLast).count() * FPerSecond);
    if (!FStarted || now > FLast)
        FLast = now;
    FStarted = true;
    if (FTokens < 1.0)
        return false;
    FTokens -= 1.0;
    return true;
}

} // namespace server
