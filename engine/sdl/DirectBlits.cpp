/*
 * Draws on 32-bit pixels in memory: fills, clears, copies with optional tint and blending, and
 * smooth stretching. The public methods check or clip their rectangles, pack colours into the
 * output's channel order, and then hand one row at a time to the row functions. With SSE2 these
 * work on groups of pixels and leave the rest of the row to the single-pixel code, so a change to
 * the arithmetic of one path has to be made in the other too, or the end of a row would look
 * different. Alpha sits in the top byte throughout.
 */
#include "engine/sdl/DirectBlits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The pixel's alpha is in the top byte; a packed value holds one number per
// channel in the pixel's own order.
constexpr int kAlpha_Shift = 24;

unsigned Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// Each channel of a pixel through `f(channel value, shift)`.
template <typename F> std::uint32_t PerChannel(F f) {
    // The callback gets just the bit offset of a channel (0, 8, 16, 24) and reads its own pixels.
    // The mask keeps a result above 255 from spilling into the next channel.
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= (f(shift) & 0xFFu) << shift;
    }
    return out;
}

// For r 1, g 2, b 3, a 4 this gives 0x04010203 in ARGB8888 and 0x04030201 otherwise.
std::uint32_t Pack(std::uint32_t format, unsigned r, unsigned g, unsigned b, unsigned a) {
    const bool red_high = format == SDL_PIXELFORMAT_ARGB8888;
    return (a << kAlpha_Shift) | ((red_high ? r : b) << 16) | (g << 8) | (red_high ? b : r);
}

// ---- one pixel

std::uint32_t FillPixel(std::uint32_t d, std::uint32_t color, unsigned inverse) {
    // The colour is already multiplied by its alpha and inverse is 255 less that alpha, so the sum
    // cannot pass 255. White at alpha 51 over a channel of 100: 204 * 100 / 255 + 51 = 131.
    return PerChannel(
        [&](int s) { return DirectBlits::Div255(inverse * Channel(d, s)) + Channel(color, s); });
}

std::uint32_t BlendPixel(std::uint32_t d, std::uint32_t s) {
    // Alpha 0 and 255 return early because the shift by 8 divides by 256, not 255: an opaque 255
    // would come out as 255 * 255 >> 8 = 254. In between, 200 at alpha 128 over 100 gives 100 + 49
    // = 149.
    const unsigned a = s >> kAlpha_Shift;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    return PerChannel([&](int shift) {
        // The alpha channel is not scaled by itself, so it gets the full weight.
        const unsigned weight = shift == kAlpha_Shift ? 255u : a;
        return ((Channel(s, shift) * weight) >> 8) + ((Channel(d, shift) * (255 - a)) >> 8);
    });
}

std::uint32_t TintPixel(std::uint32_t s, std::uint32_t tint) {
    return PerChannel(
        [&](int shift) { return DirectBlits::Div255(Channel(s, shift) * Channel(tint, shift)); });
}

std::uint32_t TintBlendPixel(std::uint32_t d, std::uint32_t s, std::uint32_t tint) {
    // Tinting comes first because the tint's alpha also scales the blend. An opaque 200 under a
    // tint of white at alpha 102, over 50, gives 80 + 30 = 110.
    s = TintPixel(s, tint);
    const unsigned a = s >> kAlpha_Shift;
    return PerChannel([&](int shift) {
        const unsigned c = shift == kAlpha_Shift ? a : DirectBlits::Div255(Channel(s, shift) * a);
        return c + DirectBlits::Div255((255 - a) * Channel(d, shift));
    });
}

// ---- four pixels at a time

#if defined(__SSE2__)
// x / 255 rounded down in each 16-bit lane, x up to 255 * 255.
__m128i Div255x8(__m128i x) {
    // The sum stays within 16 bits: x = 65025 gives 65025 + 1 + 254 = 65280, shifted to 255. At
    // the lower edge 254 gives 0 and 255 gives 1.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in all four of its lanes (two pixels of 16-bit lanes).
__m128i AlphaLanes(__m128i pixels16) {
    // Lane 3 of each half is the pixel's top byte, its alpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
}

// Widens bytes to 16-bit lanes, so that a product of two channels (at most 65025) fits. Low holds
// the first two pixels, high the last two.
__m128i Unpack(__m128i pixels, bool high) {
    const __m128i zero = _mm_setzero_si128();
    return high ? _mm_unpackhi_epi8(pixels, zero) : _mm_unpacklo_epi8(pixels, zero);
}

// Or-ed over the alpha lanes, this turns the alpha channel's own weight into 255, as in the
// single-pixel functions.
const __m128i kAlpha_Lanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
// For values up to 255, xor with this is 255 minus the value: 100 becomes 155.
const __m128i kAll_255 = _mm_set1_epi16(0xFF);

__m128i FillHalf(__m128i d, __m128i color, __m128i inverse) {
    return _mm_add_epi16(Div255x8(_mm_mullo_epi16(d, inverse)), color);
}

// Gives the plain mix; pixels of alpha 0 or 255 are not exact here, and BlendRow replaces them.
__m128i BlendHalf(__m128i d, __m128i s) {
    const __m128i a = AlphaLanes(s);
    const __m128i weight = _mm_or_si128(a, kAlpha_Lanes);
    const __m128i inverse = _mm_xor_si128(a, kAll_255);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, weight), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
}

__m128i TintBlendHalf(__m128i d, __m128i s, __m128i tint) {
    s = Div255x8(_mm_mullo_epi16(s, tint));
    // The alpha has to be read after the tint, since the tint may have lowered it.
    const __m128i a = AlphaLanes(s);
    s = Div255x8(_mm_mullo_epi16(s, _mm_or_si128(a, kAlpha_Lanes)));
    return _mm_add_epi16(s, Div255x8(_mm_mullo_epi16(d, _mm_xor_si128(a, kAll_255))));
}
#endif

void FillRow(std::uint32_t* d, int n, std::uint32_t color, unsigned inverse) {
    int i = 0;
#if defined(__SSE2__)
    // Every pixel of the vector is the same colour, so its low half serves both halves of the
    // output.
    const __m128i c16 = Unpack(_mm_set1_epi32(static_cast<int>(color)), false);
    const __m128i inv16 = _mm_set1_epi16(static_cast<short>(inverse));
    // The bound keeps loads and stores inside the row: with n = 10, eight pixels go through here
    // and two through the loop below. Loads are unaligned because a row may start at any x.
    for (; i + 4 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = FillHalf(Unpack(px, false), c16, inv16);
        const __m128i hi = FillHalf(Unpack(px, true), c16, inv16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        d[i] = FillPixel(d[i], color, inverse);
    }
}

void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_and_si128(sp, alpha_mask);
        // Each comparison fills a pixel's 32 bits with ones or zeros, so the masks serve both the
        // whole-group shortcuts and the per-pixel choice further down.
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i solid = _mm_cmpeq_epi32(alpha, alpha_mask);
        if (_mm_movemask_epi8(clear) == 0xFFFF) {
            continue; // nothing of the source shows
        }
        if (_mm_movemask_epi8(solid) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i mixed = _mm_packus_epi16(BlendHalf(Unpack(dp, false), Unpack(sp, false)),
                                               BlendHalf(Unpack(dp, true), Unpack(sp, true)));
        // Alpha 0 keeps the output's pixel, alpha 255 takes the source's.
        const __m128i out = _mm_or_si128(
            _mm_and_si128(clear, dp),
            _mm_or_si128(_mm_and_si128(solid, sp), _mm_andnot_si128(_mm_or_si128(clear, solid), mixed)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) {
        d[i] = BlendPixel(d[i], s[i]);
    }
}

void TintBlendRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i tint16 = Unpack(_mm_set1_epi32(static_cast<int>(tint)), false);
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = TintBlendHalf(Unpack(dp, false), Unpack(sp, false), tint16);
        const __m128i hi = TintBlendHalf(Unpack(dp, true), Unpack(sp, true), tint16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        d[i] = TintBlendPixel(d[i], s[i], tint);
    }
}

// Replaces the output, alpha included, without reading what was there.
void TintRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i tint16 = Unpack(_mm_set1_epi32(static_cast<int>(tint)), false);
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i lo = Div255x8(_mm_mullo_epi16(Unpack(sp, false), tint16));
        const __m128i hi = Div255x8(_mm_mullo_epi16(Unpack(sp, true), tint16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        d[i] = TintPixel(s[i], tint);
    }
}

std::uint32_t* Row(const DirectBlits::Pixels& p, int x, int y) {
    // The pitch is applied before the cast and x after it, so x counts whole pixels and any
    // padding at the end of a row is skipped.
    return reinterpret_cast<std::uint32_t*>(p.data + static_cast<std::ptrdiff_t>(y) * p.pitch) + x;
}

// `to` within the output and the clip.
SDL_Rect Clipped(const DirectBlits::Pixels& out, const SDL_Rect& clip, const SDL_Rect& to) {
    // A rectangle at x = -5 with width 20 in an output 100 wide becomes x 0, width 15. Where
    // nothing overlaps, the size is 0 rather than negative, which the callers test for.
    const int x0 = std::max({to.x, clip.x, 0}), y0 = std::max({to.y, clip.y, 0});
    const int x1 = std::min({to.x + to.w, clip.x + clip.w, out.width});
    const int y1 = std::min({to.y + to.h, clip.y + clip.h, out.height});
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Empty rectangles fail too, so Stretch never divides by a zero size.
bool Within(const DirectBlits::Pixels& p, const SDL_Rect& r) {
    return p.data && r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= p.width &&
           r.y + r.h <= p.height;
}

// Where each of `n` output pixels' centres falls among `size` source
// pixels: the first of the two it mixes and the second's weight of 256.
void Sample_Positions(int size, int n, std::vector<int>& first, std::vector<int>& weight) {
    first.resize(static_cast<std::size_t>(n));
    weight.resize(static_cast<std::size_t>(n));
    const double k = static_cast<double>(size) / n;
    for (int i = 0; i < n; ++i) {
        // Two source pixels stretched to four fall at 0, 0.25, 0.75 and 1 after clamping, which
        // gives the weights 0, 64, 192 and 256, all with first = 0.
        const double at = std::clamp((i + 0.5) * k - 0.5, 0.0, static_cast<double>(size - 1));
        int f = static_cast<int>(at);
        int w = static_cast<int>(std::lround((at - f) * 256));
        // A fraction just below 1 can round up to a full 256; that is the next pixel with weight
        // 0.
        if (w == 256) {
            ++f;
            w = 0;
        }
        // The last pixel is expressed as the right one of the last pair, so first + 1 stays inside
        // the source. A single source pixel has no pair and gets first 0, weight 0.
        if (f >= size - 1) {
            f = std::max(0, size - 2);
            w = size > 1 ? 256 : 0;
        }
        first[static_cast<std::size_t>(i)] = f;
        weight[static_cast<std::size_t>(i)] = w;
    }
}

// Each channel of two rows mixed: (a * (256 - w) + b * w) / 256.
void Mix_Rows(const std::uint32_t* a, const std::uint32_t* b, int n, int w, std::uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    // The two weights add up to 256, so a lane reaches at most 255 * 256 = 65280, which fits 16
    // unsigned bits, and equal inputs come out unchanged.
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)),
                  wb = _mm_set1_epi16(static_cast<short>(w));
    for (; i + 4 <= n; i += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const auto mix = [&](bool high) {
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(Unpack(pa, high), wa), _mm_mullo_epi16(Unpack(pb, high), wb)),
                8);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mix(false), mix(true)));
    }
#endif
    for (; i < n; ++i) {
        out[i] =
            PerChannel([&](int s) { return (Channel(a[i], s) * (256 - w) + Channel(b[i], s) * w) >> 8; });
    }
}

// Each output pixel of a row the mix of its two source pixels; `weights`
// holds, for each, 256 less the right one's weight in four 16-bit lanes
// and its weight in four more.
void Mix_Columns(const std::uint32_t* row, const int* first, const int* weight, const void* weights, int n,
                 std::uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    const auto* w = static_cast<const std::int16_t*>(weights);
    const __m128i zero = _mm_setzero_si128();
    // Each load takes two neighbouring pixels at once, so row[first + 1] must be readable even
    // where its weight is 0.
    for (; i + 2 <= n; i += 2) {
        // Two output pixels, each from two neighbours.
        const __m128i a =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[i])), zero);
        const __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[i + 1])), zero);
        const __m128i wa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i * 8));
        const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + (i + 1) * 8));
        const __m128i ma = _mm_mullo_epi16(a, wa), mb = _mm_mullo_epi16(b, wb);
        // Each pixel's left and right halves added, then both side by side.
        const __m128i lo = _mm_unpacklo_epi64(ma, mb), hi = _mm_unpackhi_epi64(ma, mb);
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(lo, hi), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sum, zero));
    }
#else
    (void)weights;
#endif
    for (; i < n; ++i) {
        const std::uint32_t l = row[first[i]], r = row[first[i] + 1];
        const int k = weight[i];
        out[i] = PerChannel([&](int s) { return (Channel(l, s) * (256 - k) + Channel(r, s) * k) >> 8; });
    }
}

} // namespace

// Bilinear scaling: for each output row, two source rows are mixed into one, whose columns are
// then mixed into the output. It does not clip; a rectangle that is empty or reaches outside its
// pixels returns false with nothing written. Channels are mixed as stored, so both sides need the
// same channel order.
bool DirectBlits::Stretch(const Pixels& from, const SDL_Rect& part, const Pixels& into, const SDL_Rect& to) {
    if (!Within(from, part) || !Within(into, to)) {
        return false;
    }
    std::vector<int> x_first, x_weight, y_first, y_weight;
    // Positions count from the edge of the part, so pixels around it never bleed into the result.
    Sample_Positions(part.w, to.w, x_first, x_weight);
    Sample_Positions(part.h, to.h, y_first, y_weight);
    // A source row of one pixel mixes with itself.
    const int last_column = part.w - 1;
    // The extra pixel repeats the last column, which gives a part one pixel wide a right neighbour
    // to read.
    std::vector<std::uint32_t> mixed(static_cast<std::size_t>(part.w) + 1);
#if defined(__SSE2__)
    // Eight 16-bit lanes per output pixel: four of 256 less the weight, four of it.
    std::vector<std::int16_t> weights(static_cast<std::size_t>(to.w) * 8);
    // The weight is repeated for the four channels, so one load gives Mix_Columns all it needs for
    // an output pixel.
    for (std::size_t i = 0; i < x_weight.size(); ++i) {
        std::fill_n(&weights[i * 8], 4, static_cast<std::int16_t>(256 - x_weight[i]));
        std::fill_n(&weights[i * 8 + 4], 4, static_cast<std::int16_t>(x_weight[i]));
    }
    const void* column_weights = weights.data();
#else
    const void* column_weights = nullptr;
#endif
    for (int y = 0; y < to.h; ++y) {
        const int sy = y_first[static_cast<std::size_t>(y)];
        const std::uint32_t* a = Row(from, part.x, part.y + sy);
        // In a part one row high, the second row would lie outside it, so the first is used again.
        const std::uint32_t* b = Row(from, part.x, part.y + std::min(sy + 1, part.h - 1));
        Mix_Rows(a, b, part.w, y_weight[static_cast<std::size_t>(y)], mixed.data());
        mixed[static_cast<std::size_t>(part.w)] = mixed[static_cast<std::size_t>(last_column)];
        Mix_Columns(mixed.data(), x_first.data(), x_weight.data(), column_weights, to.w,
                    Row(into, to.x, to.y + y));
    }
    return true;
}

// Both formats keep alpha in the top byte, which the blending relies on. A new format would need
// its order in Pack as well; the drawing methods do not call this check themselves.
bool DirectBlits::Drawable(std::uint32_t format) {
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888;
}

void DirectBlits::Fill(const Pixels& out, const SDL_Rect& clip, const SDL_Rect& to, SDL_Color color) {
    const SDL_Rect area = Clipped(out, clip, to);
    if (area.w <= 0 || area.h <= 0 || !out.data) {
        return;
    }
    const unsigned a = color.a;
    // Multiplying by alpha once here leaves one multiplication per channel in the row loop. At
    // alpha 0 the colour becomes 0 and the inverse 255, so the output keeps its pixels.
    const std::uint32_t premultiplied =
        Pack(out.format, Div255(color.r * a), Div255(color.g * a), Div255(color.b * a), a);
    for (int y = area.y; y < area.y + area.h; ++y) {
        FillRow(Row(out, area.x, y), area.w, premultiplied, 255 - a);
    }
}

void DirectBlits::Clear(const Pixels& out, const SDL_Rect& clip, const SDL_Rect& to, SDL_Color color) {
    const SDL_Rect area = Clipped(out, clip, to);
    if (area.w <= 0 || area.h <= 0 || !out.data) {
        return;
    }
    // The colour is stored as given, alpha included, with no blending: a transparent colour erases
    // what was there.
    const std::uint32_t pixel = Pack(out.format, color.r, color.g, color.b, color.a);
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::fill_n(Row(out, area.x, y), area.w, pixel);
    }
}

bool DirectBlits::Copy(const Pixels& out, const SDL_Rect& clip, const Pixels& from, const SDL_Rect& part,
                       int x, int y, SDL_Color color, bool blend) {
    // False means unusable arguments; a copy that is clipped away entirely returns true below,
    // since there was simply nothing to draw. The source must have the output's channel order, as
    // its format is not looked at.
    if (!out.data || !from.data || part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 ||
        part.x + part.w > from.width || part.y + part.h > from.height) {
        return false;
    }
    const SDL_Rect area = Clipped(out, clip, {x, y, part.w, part.h});
    if (area.w <= 0 || area.h <= 0) {
        return true;
    }
    // Moves the source start by what was clipped off the left and top: part.x = 10 drawn at x = -5
    // starts at column 15.
    const int sx = part.x + area.x - x, sy = part.y + area.y - y;
    // The bitwise and is 255 only if all four channels are, which is when the tint changes nothing
    // and the cheaper row functions will do.
    const bool tinted = (color.r & color.g & color.b & color.a) != 255;
    const std::uint32_t tint = Pack(out.format, color.r, color.g, color.b, color.a);
    for (int row = 0; row < area.h; ++row) {
        std::uint32_t* d = Row(out, area.x, area.y + row);
        const std::uint32_t* s = Row(from, sx, sy + row);
        if (blend) {
            tinted ? TintBlendRow(d, s, area.w, tint) : BlendRow(d, s, area.w);
        } else if (tinted) {
            TintRow(d, s, area.w, tint);
        } else {
            // Four bytes per pixel; memcpy requires that the source and output rows do not
            // overlap.
            std::memcpy(d, s, static_cast<std::size_t>(area.w) * 4);
        }
    }
    return true;
}

} // namespace engine
