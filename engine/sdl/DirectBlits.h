#pragma once

// The software renderer's blended fills and one-to-one copies drawn on the
// output's pixels directly, four pixels at a time, instead of through SDL's
// blitters (one pixel at a time; a faded or tinted copy takes SDL's generic
// loop, about 7 ns a pixel). Each pixel comes out exactly as SDL 2 makes it:
//
// - a copy blended, neither tinted nor faded: colour = s*a/256 + d*(255-a)/256
//   (each part rounded down), alpha = a*255/256 + da*(255-a)/256; a pixel of
//   alpha 0 leaves the output, one of alpha 255 replaces it;
// - a copy blended and tinted or faded: the source's channels times the tint
//   /255, its colours times its alpha /255, then colour = s + (255-a)*d/255,
//   alpha = a + (255-a)*da/255;
// - a copy not blended: the source (times the tint /255) replaces the output;
// - a fill of colour c and alpha a: colour = (255-a)*d/255 + c*a/255, alpha =
//   (255-a)*da/255 + a;
//
// every division rounded down. Both sides in the same format of four 8-bit
// channels with the alpha in the top byte (ARGB8888, ABGR8888): the order of
// the colours does not matter to any of these.

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <cstdint>

namespace engine {

class DirectBlits {
public:
    struct Pixels {
        std::uint8_t* data = nullptr;
        int pitch = 0; // bytes from one row to the next
        int width = 0;
        int height = 0;
        std::uint32_t format = SDL_PIXELFORMAT_ARGB8888;
    };

    // Whether pixels of `format` can be drawn here.
    static bool Drawable(std::uint32_t format);
    // A fill of `color` over `to` within `clip`, blended as SDL_RenderFillRect
    // blends it.
    static void Fill(const Pixels& out, const SDL_Rect& clip, const SDL_Rect& to, SDL_Color color);
    // `to` within `clip` set to `color`, as SDL_RenderFillRect draws it with
    // no blending.
    static void Clear(const Pixels& out, const SDL_Rect& clip, const SDL_Rect& to, SDL_Color color);
    // `part` of `from` to `out` with its upper left corner at x, y, within
    // `clip`, tinted and faded by `color`, blended or not, as SDL_RenderCopy
    // draws it one pixel for pixel. False, drawing nothing, when the part
    // does not lie within `from` (SDL stretches what is left of it).
    static bool Copy(const Pixels& out, const SDL_Rect& clip, const Pixels& from, const SDL_Rect& part, int x,
                     int y, SDL_Color color, bool blend);
    // `part` of `from` stretched to the whole of `into`'s `to`, each pixel
    // the bilinear mix of the four source pixels around its centre (the
    // edge pixels repeat past the part's edges), the alpha mixed as the
    // colours are. False, drawing nothing, when a rectangle does not lie
    // within its pixels.
    static bool Stretch(const Pixels& from, const SDL_Rect& part, const Pixels& into, const SDL_Rect& to);
    // x / 255 rounded down, for x from 0 to 255 * 255.
    static constexpr unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }
};

} // namespace engine
