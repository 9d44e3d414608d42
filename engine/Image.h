#pragma once

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace engine {

// A sprite drawn in the rectangle, tinted by the colour. A Filled image shows
// only fillAmount (0..1) of itself, cut by fillMethod from fillOrigin. A
// Sliced image keeps its sprite's frame at its own size however large the
// rectangle is (NineSlice.h); Tiled draws as Simple.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fill_amount_; }
    void SetFillAmount(float v) { fill_amount_ = Clamp01(v); }

    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

private:
    float fill_amount_ = 1;
};

} // namespace engine
