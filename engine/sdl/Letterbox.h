#pragma once

#include "engine/Math.h"

#include <algorithm>

namespace engine {

// The canvas fitted into a window: scaled uniformly as large as it fits and
// centred. The canvas takes the screen's aspect (CanvasScaler.h), so it fills
// the window; only a canvas of another shape than the output (a window
// resized before the screen was told) leaves black bars at two sides.
// Canvas units have y up, window pixels y down.
struct Letterbox {
    float scale = 1;
    float left = 0; // pixels from the window's left edge to the canvas
    float top = 0;  // pixels from the window's top edge to the canvas
    Vec2 canvas{1280, 720};

    static Letterbox Fit(int window_width, int window_height, Vec2 canvas_size) {
        Letterbox box;
        box.canvas = {std::max(canvas_size.x, 1.0f), std::max(canvas_size.y, 1.0f)};
        const float sx = static_cast<float>(window_width) / box.canvas.x;
        const float sy = static_cast<float>(window_height) / box.canvas.y;
        box.scale = std::max(std::min(sx, sy), 1e-3f);
        box.left = (static_cast<float>(window_width) - box.canvas.x * box.scale) / 2;
        box.top = (static_cast<float>(window_height) - box.canvas.y * box.scale) / 2;
        return box;
    }

    Vec2 ToPixels(Vec2 at) const { return {left + at.x * scale, top + (canvas.y - at.y) * scale}; }
    Vec2 ToCanvas(Vec2 pixels) const {
        return {(pixels.x - left) / scale, canvas.y - (pixels.y - top) / scale};
    }
    // The canvas area in pixels: x, y of its top left corner, width, height.
    Rect PixelArea() const { return {left, top, canvas.x * scale, canvas.y * scale}; }
};

} // namespace engine
