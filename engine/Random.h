#pragma once

// The program's one source of chance: random names, the scatter of flying
// chips and coins, their flight times. Seed(n) makes every later draw the
// same sequence, so a scene test sees the same names and flights every run;
// until seeded it starts from the system's entropy. The draws are computed
// here, not by the standard distributions, so one seed gives the same
// numbers with every standard library. Main thread only.

#include <cstddef>
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);

    // A whole number from min to max, both included (max below min: min).
    static int Range(int min, int max);
    // A number from min to max, max itself excluded (max not above min: min).
    static float Range(float min, float max);
    // 0 to 1, 1 excluded.
    static float Value();
    // An index into n things (0 for none).
    static std::size_t Index(std::size_t n);
};

} // namespace engine
