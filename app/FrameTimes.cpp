/*
 * Counts frame times in a histogram of fixed size and reads percentiles back from it. Add finds
 * the step of a time with Step_Of; Percentile adds up the counts and answers with Step_End.
 * Percentiles are therefore step ends, while the longest time stays exact.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

constexpr double kFine_End_Ms = FrameTimes::kStep_Ms * FrameTimes::kSteps;

// The step (counted from 1) whose end a time reaches; a time a rounding
// error above a step's end counts in that step.
double Steps_Up_To(double ms, double step) {
    return std::ceil(ms / step - 1e-6);
}

} // namespace

std::size_t FrameTimes::Step_Of(double ms) {
    ms = std::max(ms, 0.0);
    if (ms <= kFine_End_Ms) {
        // 0.12 ms reaches into the third step, index 2. A time of 0 would give step 0 and is
        // raised to 1.
        return static_cast<std::size_t>(std::max(Steps_Up_To(ms, kStep_Ms), 1.0)) - 1;
    }
    // 52.3 ms is 2.3 ms past the fine steps: the third long step, index 1002, which ends at 53 ms.
    const double long_step = std::min(Steps_Up_To(ms - kFine_End_Ms, kLong_Step_Ms), double{kLong_Steps});
    return kSteps + static_cast<std::size_t>(std::max(long_step, 1.0)) - 1;
}

double FrameTimes::Step_End(std::size_t step) {
    if (step < kSteps) {
        return static_cast<double>(step + 1) * kStep_Ms;
    }
    return kFine_End_Ms + static_cast<double>(step - kSteps + 1) * kLong_Step_Ms;
}

void FrameTimes::Add(double ms) {
    ++steps_[Step_Of(ms)];
    ++count_;
    longest_ = std::max(longest_, ms);
}

double FrameTimes::Percentile(double fraction) const {
    if (count_ == 0) {
        return 0;
    }
    // Half of 5 frames is 2.5, so the third shortest is wanted.
    const auto wanted = static_cast<std::uint64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * count_));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        seen += steps_[i];
        if (seen >= std::max<std::uint64_t>(wanted, 1)) {
            return Step_End(i);
        }
    }
    return Step_End(steps_.size() - 1);
}

std::string FrameTimes::Summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "median %.2f ms, 99th percentile %.2f ms over %llu frames, longest %.2f ms",
                  Percentile(0.5), Percentile(0.99), static_cast<unsigned long long>(count_), longest_);
    return text;
}

} // namespace app
