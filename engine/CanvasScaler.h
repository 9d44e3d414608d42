#pragma once

// The size of the root "Canvas" for a screen.
//
// Scenes are laid out for a 1280 x 720 reference canvas. On a screen of
// another shape the canvas keeps the reference's height when the screen is
// wider (a phone's 19.5:9 gets 1560 x 720) and its width when the screen is
// taller (4:3 gets 1280 x 960), so the canvas always has the screen's own
// aspect and fills it: layouts anchor what belongs to an edge or a corner and
// centre the rest at its design size.

#include "engine/Math.h"

namespace engine {

class CanvasScaler {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    // The canvas for a screen of width x height pixels; the reference for a
    // screen with no area (a minimised window).
    static Vec2 SizeFor(int width, int height);
};

} // namespace engine
