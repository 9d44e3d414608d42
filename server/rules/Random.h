#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace server::rules {

// The table's random source. std::mt19937_64's sequence is fixed by the
// standard, and the bounded draws below are our own, so a seed gives the same
// game with every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : FEngine(seed) {}

    // Uniform in [0, n); n must be at least 1.
    std::uint64_t below(std::uint64_t n);

    template <class T> void shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) {
            std::swap(v[i - 1], v[below(i)]);
        }
    }

private:
    std::mt19937_64 FEngine;
};

} // namespace server::rules
