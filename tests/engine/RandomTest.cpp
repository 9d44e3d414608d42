/*
 * Draws from a shared, seeded random source and checks that a seed repeats its draws, that whole
 * numbers include both ends of their range and that floats leave out the top. The generator is
 * global, so each test seeds it first and does not depend on the draws made before.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using engine::Random;

std::vector<double> Draws() {
    std::vector<double> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(Random::Range(0, 1000));
        out.push_back(Random::Range(0.5f, 1.0f));
        out.push_back(static_cast<double>(Random::Index(7)));
    }
    return out;
}

TEST(RandomTest, ASeedGivesTheSameDrawsEveryTimeAndAnotherSeedOthers) {
    Random::Seed(42);
    const auto first = Draws();
    Random::Seed(42);
    EXPECT_EQ(Draws(), first);
    Random::Seed(43);
    EXPECT_NE(Draws(), first);
}

struct IntRange {
    int min;
    int max;
};

TEST(RandomTest, WholeNumbersStayInTheirRangeAndReachBothEnds) {
    Random::Seed(1);
    for (const IntRange r : {IntRange{0, 0}, IntRange{-3, 3}, IntRange{1, 2}, IntRange{INT_MIN, INT_MAX}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(r.min, r.max);
            ASSERT_GE(v, r.min);
            ASSERT_LE(v, r.max);
            seen.insert(v);
        }
        // The width is taken in long long because INT_MAX - INT_MIN is 4294967295, too much for
        // int. Of the small ranges, -3 to 3 must show all 7 values.
        if (static_cast<long long>(r.max) - r.min < 10) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(r.max - r.min + 1)) << r.min << ".." << r.max;
        }
    }
    EXPECT_EQ(Random::Range(5, 2), 5); // an empty range gives its start
    EXPECT_EQ(Random::Index(0), 0u);
}

TEST(RandomTest, NumbersStayInTheirRangeWithTheTopExcluded) {
    Random::Seed(2);
    // Each starts beyond the opposite end, so the first draw replaces both.
    float low = 1, high = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Range(0.5f, 1.0f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LT(v, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 0.51f); // spread over the whole range
    EXPECT_GT(high, 0.99f);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

} // namespace
