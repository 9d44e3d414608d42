// The frame time histogram: percentiles of what it was given, within its step.

#include "app/FrameTimes.h"

#include <gtest/gtest.h>

namespace {

using app::FrameTimes;

TEST(FrameTimes, PercentilesOfTheFramesWithinOneStep) {
    FrameTimes times;
    EXPECT_EQ(times.Percentile(0.99), 0);
    // 98 quick frames, one slow and one far beyond the histogram's end.
    for (int i = 0; i < 98; ++i) {
        times.Add(1.0 + 0.01 * i);
    }
    times.Add(12.34);
    times.Add(500);
    EXPECT_EQ(times.count(), 100u);
    const std::pair<double, double> cases[] = {
        {0.0, 1.0}, {0.5, 1.5}, {0.98, 2.0}, {0.99, 12.35}, {1.0, 50.0},
    };
    for (const auto& [fraction, ms] : cases) {
        EXPECT_NEAR(times.Percentile(fraction), ms, 1e-9) << fraction;
    }
    EXPECT_EQ(times.Summary(), "median 1.50 ms, 99th percentile 12.35 ms over 100 frames");
}

TEST(FrameTimes, AFrameOfNoTimeCountsInTheFirstStep) {
    FrameTimes times;
    times.Add(0);
    times.Add(-1); // a clock that stepped back
    EXPECT_EQ(times.Percentile(1.0), FrameTimes::kStep_Ms);
}

} // namespace
