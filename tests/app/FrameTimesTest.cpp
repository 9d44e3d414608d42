// The frame time histogram: percentiles of what it was given, within its step.

#include "app/FrameTimes.h"

#include <gtest/gtest.h>

namespace {

using app::FrameTimes;

TEST(FrameTimes, PercentilesOfTheFramesWithinOneStep) {
    FrameTimes times;
    EXPECT_EQ(times.Percentile(0.99), 0);
    // 98 quick frames, one slow and one beyond the fine steps.
    for (int i = 0; i < 98; ++i) {
        times.Add(1.0 + 0.01 * i);
    }
    times.Add(12.34);
    times.Add(500);
    EXPECT_EQ(times.count(), 100u);
    const std::pair<double, double> cases[] = {
        {0.0, 1.0}, {0.5, 1.5}, {0.98, 2.0}, {0.99, 12.35}, {1.0, 500.0},
    };
    for (const auto& [fraction, ms] : cases) {
        EXPECT_NEAR(times.Percentile(fraction), ms, 1e-9) << fraction;
    }
    EXPECT_EQ(times.Summary(), "median 1.50 ms, 99th percentile 12.35 ms over 100 frames, longest 500.00 ms");
}

TEST(FrameTimes, AFrameOfNoTimeCountsInTheFirstStep) {
    FrameTimes times;
    times.Add(0);
    times.Add(-1); // a clock that stepped back
    EXPECT_EQ(times.Percentile(1.0), FrameTimes::kStep_Ms);
}

// A run whose slow frames pass 50 ms tells how slow they were: above the
// fine steps a frame counts in whole milliseconds, beyond 2 s as 2 s.
TEST(FrameTimes, SlowFramesKeepTheirTimeInWholeMilliseconds) {
    const std::pair<double, double> cases[] = {
        {50.0, 50.0}, {50.2, 51.0}, {73.0, 73.0}, {73.4, 74.0}, {1999.5, 2000.0}, {60000.0, 2000.0},
    };
    for (const auto& [ms, counted] : cases) {
        FrameTimes times;
        times.Add(ms);
        EXPECT_NEAR(times.Percentile(1.0), counted, 1e-9) << ms;
        EXPECT_EQ(times.longest(), ms);
    }
    FrameTimes times;
    for (int i = 0; i < 97; ++i) {
        times.Add(3.0);
    }
    for (double ms : {120.0, 180.0, 240.0}) {
        times.Add(ms);
    }
    EXPECT_NEAR(times.Percentile(0.99), 180.0, 1e-9); // not the old cap of 50 ms
}

} // namespace
