#pragma once

// A fingerprint of what a frame shows: two frames with the same signature
// draw the same pixels, so a renderer that has shown one need not draw the
// other. It covers every item of the draw list (DrawList.h) with its world
// corners, clip and everything that decides its look: an image's sprite,
// colour as shown (a control dimmed or held down), type, fill and aspect, a
// slider's value and a toggle's state where the renderer draws their marks,
// a text's string, colour, size, alignment, markup and line spacing; and the
// output's size in pixels. Anything that moves, blinks, counts up or fades
// changes one of these.

#include "engine/DrawList.h"

#include <cstdint>
#include <vector>

namespace engine {

class FrameSignature {
public:
    static std::uint64_t Of(const std::vector<DrawItem>& items, int output_width, int output_height);
};

} // namespace engine
