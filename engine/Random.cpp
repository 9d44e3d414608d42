#include "engine/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {

std::mt19937_64& Source() {
    static std::mt19937_64 source{std::random_device{}()};
    return source;
}

// 64 random bits; below n (n > 0) by a multiply-shift, whose bias is at most
// n / 2^64 and so never seen.
std::uint64_t Below(std::uint64_t n) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(Source()()) * n) >> 64);
}

} // namespace

void Random::Seed(std::uint64_t seed) {
    Source().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
    // 24 bits: every float in 0..1 that a 24-bit fraction can name, 1 excluded.
    return static_cast<float>(Source()() >> 40) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    if (!(max > min)) {
        return min;
    }
    const float v = min + (max - min) * Value();
    return v < max ? v : std::nextafter(max, min); // rounding may reach max
}

std::size_t Random::Index(std::size_t n) {
    return n == 0 ? 0 : static_cast<std::size_t>(Below(n));
}

} // namespace engine
