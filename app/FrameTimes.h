#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace app {

// The time each frame took to run and draw (the loop's own wait for the next
// frame not counted), kept as a histogram: 0.05 ms steps up to 50 ms, then
// 1 ms steps up to 2 s (a longer frame counts as 2 s), so a run of hours
// costs the same few kilobytes as a short one. The longest frame is kept as
// it was.
class FrameTimes {
public:
    static constexpr double kStep_Ms = 0.05;
    static constexpr std::size_t kSteps = 1000;
    static constexpr double kLong_Step_Ms = 1.0;
    static constexpr std::size_t kLong_Steps = 1950;

    void Add(double ms);
    std::uint64_t count() const { return count_; }
    double longest() const { return longest_; }
    // The smallest time that at least `fraction` (0..1) of the frames kept
    // within; 0 before the first frame.
    double Percentile(double fraction) const;
    // "median 1.2 ms, 99th percentile 3.4 ms over 5000 frames, longest 20.1 ms".
    std::string Summary() const;

private:
    static std::size_t Step_Of(double ms);
    static double Step_End(std::size_t step);

    std::array<std::uint64_t, kSteps + kLong_Steps> steps_{};
    std::uint64_t count_ = 0;
    double longest_ = 0;
};

} // namespace app
