#pragma once

#include "engine/Math.h"
#include "engine/SceneManager.h"

#include <algorithm>

namespace engine {

// The 1280 x 720 reference canvas fitted into a window of any size: scaled
// uniformly as large as it fits and centred, with black bars on the two
// sides (tall phone screens) or above and below. Canvas units have y up,
// window pixels y down.
struct Letterbox {
    float scale = 1;
    float left = 0; // pixels from the window's left edge to the canvas
    float top = 0;  // pixels from the window's top edge to the canvas

    static Letterbox Fit(int window_width, int window_height) {
        Letterbox box;
        const float sx = static_cast<float>(window_width) / SceneManager::kCanvasWidth;
        const float sy = static_cast<float>(window_height) / SceneManager::kCanvasHeight;
        box.scale = std::max(std::min(sx, sy), 1e-3f);
        box.left = (static_cast<float>(window_width) - SceneManager::kCanvasWidth * box.scale) / 2;
        box.top = (static_cast<float>(window_height) - SceneManager::kCanvasHeight * box.scale) / 2;
        return box;
    }

    Vec2 ToPixels(Vec2 canvas) const {
        return {left + canvas.x * scale, top + (SceneManager::kCanvasHeight - canvas.y) * scale};
    }
    Vec2 ToCanvas(Vec2 pixels) const {
        return {(pixels.x - left) / scale, SceneManager::kCanvasHeight - (pixels.y - top) / scale};
    }
    // The canvas area in pixels: x, y of its top left corner, width, height.
    Rect PixelArea() const {
        return {left, top, SceneManager::kCanvasWidth * scale, SceneManager::kCanvasHeight * scale};
    }
};

} // namespace engine
