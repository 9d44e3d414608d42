#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameTimes::Add(double ms) {
    // A time a rounding error above a step counts in that step.
    const double step = std::ceil(std::max(ms, 0.0) / kStep_Ms - 1e-6);
    const auto index = static_cast<std::size_t>(std::min(step, static_cast<double>(kSteps)));
    ++steps_[std::max<std::size_t>(index, 1) - 1];
    ++count_;
}

double FrameTimes::Percentile(double fraction) const {
    if (count_ == 0) {
        return 0;
    }
    const auto wanted = static_cast<std::uint64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * count_));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kSteps; ++i) {
        seen += steps_[i];
        if (seen >= std::max<std::uint64_t>(wanted, 1)) {
            return static_cast<double>(i + 1) * kStep_Ms;
        }
    }
    return static_cast<double>(kSteps) * kStep_Ms;
}

std::string FrameTimes::Summary() const {
    char text[128];
    std::snprintf(text, sizeof text, "median %.2f ms, 99th percentile %.2f ms over %llu frames",
                  Percentile(0.5), Percentile(0.99), static_cast<unsigned long long>(count_));
    return text;
}

} // namespace app
