/*
 * Stores the window's size and mode in PlayerPrefs and fits a size to a display area. Save writes
 * the values as they are; the range check comes in Load, which gives nothing when a side is absent
 * or out of range.
 */
#include "engine/WindowSettings.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr const char* kWidth = "Window_Width";
constexpr const char* kHeight = "Window_Height";
constexpr const char* kMaximized = "Window_Maximized";
constexpr const char* kFullscreen = "Window_Fullscreen";

bool Usable(int side) {
    return side >= WindowSettings::kMinSide && side <= WindowSettings::kMaxSide;
}

} // namespace

std::optional<WindowSettings> WindowSettings::Load() {
    if (!PlayerPrefs::HasKey(kWidth) || !PlayerPrefs::HasKey(kHeight)) {
        return std::nullopt;
    }
    WindowSettings s;
    s.width = PlayerPrefs::GetInt(kWidth, 0);
    s.height = PlayerPrefs::GetInt(kHeight, 0);
    if (!Usable(s.width) || !Usable(s.height)) {
        Debug::Log("Window: the stored size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                   " is not one a window can have; the default is used");
        return std::nullopt;
    }
    // A missing flag reads as 0, so a stored size alone gives a normal window.
    s.maximized = PlayerPrefs::GetInt(kMaximized, 0) == 1;
    s.fullscreen = PlayerPrefs::GetInt(kFullscreen, 0) == 1;
    return s;
}

void WindowSettings::Save() const {
    PlayerPrefs::SetInt(kWidth, width);
    PlayerPrefs::SetInt(kHeight, height);
    PlayerPrefs::SetInt(kMaximized, maximized ? 1 : 0);
    PlayerPrefs::SetInt(kFullscreen, fullscreen ? 1 : 0);
}

WindowSettings WindowSettings::FittedTo(int area_width, int area_height) const {
    WindowSettings s = *this;
    if (area_width <= 0 || area_height <= 0) {
        return s; // no display to fit: as stored
    }
    // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. 1920x1080
    // in an area of 1280x1000 takes 0.667, giving 1280x720.
    const double shrink =
        std::min({1.0, static_cast<double>(area_width) / width, static_cast<double>(area_height) / height});
    // The minimum is applied last, so it wins over a smaller area and over the proportions.
    s.width = std::max(kMinSide, std::min(area_width, static_cast<int>(std::lround(width * shrink))));
    s.height = std::max(kMinSide, std::min(area_height, static_cast<int>(std::lround(height * shrink))));
    return s;
}

} // namespace engine
