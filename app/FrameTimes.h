#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace app {

// The time each frame took to run and draw (the loop's own wait for the next
// frame not counted), kept as a histogram of 0.05 ms steps up to 50 ms (a
// longer frame counts as 50 ms), so a run of hours costs the same few
// kilobytes as a short one.
class FrameTimes {
public:
    static constexpr double kStep_Ms = 0.05;
    static constexpr std::size_t kSteps = 1000;

    void Add(double ms);
    std::uint64_t count() const { return count_; }
    // The smallest time that at least `fraction` (0..1) of the frames kept
    // within; 0 before the first frame.
    double Percentile(double fraction) const;
    // "median 1.2 ms, 99th percentile 3.4 ms over 5000 frames".
    std::string Summary() const;

private:
    std::array<std::uint64_t, kSteps> steps_{};
    std::uint64_t count_ = 0;
};

} // namespace app
