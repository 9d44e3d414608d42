#include "server/rules/Random.h"

#include <limits>

namespace server::rules {

std::uint64_t Random::below(std::uint64_t n) {
    if (n <= 1) {
        return 0;
    }
    // Reject the top partial block so that every residue is equally likely.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    std::uint64_t x = FEngine();
    while (x >= limit) {
        x = FEngine();
    }
    return x % n;
}

} // namespace server::rules
