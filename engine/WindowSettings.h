#pragma once

// The desktop window as the player left it: its size (the size it has when
// neither maximised nor full screen) and whether it was maximised or filled
// the screen. Kept in the preference store ("Window_Width",
// "Window_Height", "Window_Maximized", "Window_Fullscreen") between runs.

#include <optional>

namespace engine {

class WindowSettings {
public:
    // Sides a window may have, in pixels (as --size takes them).
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 8192;

    int width = 1280;
    int height = 720;
    bool maximized = false;
    bool fullscreen = false;

    // What the store holds; none when it holds no window, or a size that no
    // window can have (logged, and left to be overwritten by the next Save).
    static std::optional<WindowSettings> Load();
    // Into the store (the caller saves the store).
    void Save() const;
    // The size fitted into a display's usable area: each side at most the
    // area's (keeping the shape where a side has to shrink), at least kMinSide.
    WindowSettings FittedTo(int area_width, int area_height) const;
};

} // namespace engine
