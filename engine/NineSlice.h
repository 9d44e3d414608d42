#pragma once

// A framed picture stretched to any size without stretching its frame: the
// sprite's border (Sprite::border) cuts it into nine parts. The corners keep
// their own size, the edges stretch along their side, the centre both ways.
// When the rectangle is smaller than two borders together, both shrink in
// proportion so that nothing overlaps. This is what an image of type Sliced
// draws; a sprite without a border draws whole.

#include "engine/Math.h"

#include <vector>

namespace engine {

class Sprite;

struct SlicePart {
    Rect rect;   // where it goes, in the image's local units (y up)
    Rect source; // what it shows, in sprite pixels from the sprite's lower left corner
};

class NineSlice {
public:
    // The parts of `sprite` drawn into `rect`, empty ones left out; one part
    // (the whole sprite) when it has no border.
    static std::vector<SlicePart> Split(const Rect& rect, const Sprite& sprite);
};

} // namespace engine
