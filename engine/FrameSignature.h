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
//
// InPixels is the coarse signature: places rounded to whole output pixels
// and colours to the bytes drawn, so that a bar draining a fraction of a
// pixel a frame changes it only when a pixel changes.

#include "engine/DrawList.h"

#include <cstdint>
#include <vector>

namespace engine {

// Where canvas units land in the output: x at left + x * scale, y (up) at
// top + (canvas_height - y) * scale pixels (down).
struct PixelGrid {
    float scale = 1;
    float left = 0;
    float top = 0;
    float canvas_height = 720;
};

class FrameSignature {
public:
    static std::uint64_t Of(const std::vector<DrawItem>& items, int output_width, int output_height);
    // What an item shows that the renderer's calls for it do not tell: the
    // sprite it is a picture of, a text's string and style.
    static std::uint64_t LookOf(const DrawItem& item);
    static std::uint64_t InPixels(const std::vector<DrawItem>& items, int output_width, int output_height,
                                  const PixelGrid& grid);
};

} // namespace engine
