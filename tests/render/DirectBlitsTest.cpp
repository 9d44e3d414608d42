// The software renderer's own fills and copies must give SDL's pixels: every
// source value at every alpha over outputs of many values and alphas, tinted
// and faded or not, blended or not, in both output formats, and cut by clips
// and by parts that reach out of their picture.

#include "engine/sdl/DirectBlits.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using engine::DirectBlits;

namespace {

// One column for each 8-bit value and one row for each alpha, so a single square picture holds all
// 65,536 pairs.
constexpr int kSize = 256;

// A source pixel for each value (column) and alpha (row), its channels apart.
Uint32 Source(int value, int alpha) {
    const Uint32 v = static_cast<Uint32>(value);
    // The three colour channels come from one value but differ, so a mix-up of channels shows. For
    // value 10 and alpha 128 they are 10, 73 and 245, packed as 0x800A49F5. As 7 is odd, the
    // middle channel too takes each of its 256 values once.
    return (static_cast<Uint32>(alpha) << 24) | (v << 16) | (((v * 7 + 3) & 0xFF) << 8) | (255 - v);
}

// An output pixel: rows of other values and alphas.
Uint32 Output(int x, int y) {
    // The factors differ per channel, so the output's channels do not move in step with each other
    // or with the source. At x = 1, y = 2 the alpha is 59 and the others are 2, 7 and 22, which
    // gives 0x3B020716.
    return (static_cast<Uint32>(y * 29 + x) & 0xFF) << 24 | (static_cast<Uint32>(y) << 16) |
           ((static_cast<Uint32>(x + y * 3) & 0xFF) << 8) | (static_cast<Uint32>(y * 11) & 0xFF);
}

// One output with a renderer and a source texture on it. The tests make two with the same
// arguments, let SDL draw into one and DirectBlits into the other, and compare the outputs, so
// both must start from the same pixels.
struct Surfaces {
    SDL_Surface* out = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Uint32> source;

    // `shift_rows` moves the output's pattern up, so the same source can be tried over rows that a
    // picture of this height would not reach.
    Surfaces(Uint32 format, int out_width, int out_height, int source_width, int source_height,
             const std::function<Uint32(int, int)>& source_pixel, int shift_rows) {
        out = SDL_CreateRGBSurfaceWithFormat(0, out_width, out_height, 32, format);
        renderer = SDL_CreateSoftwareRenderer(out);
        for (int y = 0; y < out_height; ++y) {
            for (int x = 0; x < out_width; ++x) {
                // The pitch is in bytes and a pixel has four, so it is divided by 4 to index whole
                // pixels. A row may be longer than its width, which is why the width is not used
                // here.
                static_cast<Uint32*>(out->pixels)[y * out->pitch / 4 + x] = Output(x, y + shift_rows);
            }
        }
        // Streaming access is needed because the tests lock the texture to get at its pixels,
        // which SDL allows only for this kind.
        texture =
            SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, source_width, source_height);
        source.resize(static_cast<std::size_t>(source_width) * source_height);
        for (int y = 0; y < source_height; ++y) {
            for (int x = 0; x < source_width; ++x) {
                source[static_cast<std::size_t>(y * source_width + x)] = source_pixel(x, y);
            }
        }
        SDL_UpdateTexture(texture, nullptr, source.data(), source_width * 4);
    }
    // The order matters: destroying a renderer also destroys its textures, so the texture goes
    // first, and the surface the renderer draws into goes last.
    ~Surfaces() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(out);
    }
    // A view of the surface's own memory, not a copy: what DirectBlits writes through it shows up
    // in Pixels(). It must not outlive this object.
    DirectBlits::Pixels Out() const {
        return {static_cast<std::uint8_t*>(out->pixels), out->pitch, out->w, out->h, out->format->format};
    }
    std::vector<Uint32> Pixels() const {
        std::vector<Uint32> p(static_cast<std::size_t>(out->w) * out->h);
        // Copied row by row so that padding at the end of a row is left out. The result has
        // exactly w * h pixels and can be indexed by width alone.
        for (int y = 0; y < out->h; ++y) {
            std::memcpy(&p[static_cast<std::size_t>(y * out->w)],
                        static_cast<const Uint8*>(out->pixels) + y * out->pitch,
                        static_cast<std::size_t>(out->w) * 4);
        }
        return p;
    }
};

// How many pixels differ, and where the first one is.
std::string Compare(const std::vector<Uint32>& sdl, const std::vector<Uint32>& own, int width) {
    int differ = 0;
    std::string first;
    for (std::size_t i = 0; i < sdl.size(); ++i) {
        if (sdl[i] != own[i]) {
            // The count is raised for each difference, but the text is made only for the first.
            // With a width of 256, index 515 is reported as 3,2.
            if (differ++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at %zu,%zu: SDL %08x, own %08x", i % width,
                              i / width, sdl[i], own[i]);
                first = text;
            }
        }
    }
    return std::to_string(differ) + " differ" + first;
}

// The colour holds the tint in r, g, b and the fade in a. Opaque white changes nothing, so that
// case tests the plain copy.
struct CopyCase {
    const char* name;
    SDL_Color color;
    bool blend;
};

} // namespace

TEST(DirectBlits, DivisionBy255RoundsDownLikeSdl) {
    // 255 * 255 = 65,025 is the largest product of two 8-bit values, so the loop covers each input
    // that multiplying two channels can give.
    for (unsigned x = 0; x <= 255u * 255u; ++x) {
        ASSERT_EQ(DirectBlits::Div255(x), x / 255) << x;
    }
}

TEST(DirectBlits, CopiesGiveSdlsPixelsForEveryValueAndAlpha) {
    const CopyCase cases[] = {
        {"blended", {255, 255, 255, 255}, true},
        {"blended and faded", {255, 255, 255, 200}, true},
        {"blended and tinted", {90, 200, 255, 255}, true},
        {"blended, tinted black and faded", {0, 0, 0, 77}, true},
        {"replacing", {255, 255, 255, 255}, false},
        {"replacing, tinted", {180, 40, 250, 255}, false},
        {"replacing, faded", {255, 255, 255, 130}, false},
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const CopyCase& c : cases) {
            // Four output bands of 256 rows under the same source.
            for (int band = 0; band < 4; ++band) {
                // Band 2, for example, starts at row 512 of the output pattern. The source is the
                // same in each band, so a pair of value and alpha meets four different outputs.
                Surfaces sdl(format, kSize, kSize, kSize, kSize, Source, band * kSize);
                Surfaces own(format, kSize, kSize, kSize, kSize, Source, band * kSize);
                SDL_SetTextureBlendMode(sdl.texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(sdl.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(sdl.texture, c.color.a);
                SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
                // SDL may queue drawing commands. The flush makes sure the copy is in the surface
                // before its pixels are read.
                SDL_RenderFlush(sdl.renderer);
                void* pixels = nullptr;
                int pitch = 0;
                ASSERT_EQ(SDL_LockTexture(own.texture, nullptr, &pixels, &pitch), 0);
                SDL_UnlockTexture(own.texture);
                const DirectBlits::Pixels from{static_cast<std::uint8_t*>(pixels), pitch, kSize, kSize,
                                               format};
                ASSERT_TRUE(DirectBlits::Copy(own.Out(), {0, 0, kSize, kSize}, from, {0, 0, kSize, kSize}, 0,
                                              0, c.color, c.blend));
                // Compared as text, so a failure prints how many pixels differ and where the first
                // is, and not just that they do.
                EXPECT_EQ(Compare(sdl.Pixels(), own.Pixels(), kSize), "0 differ")
                    << c.name << ", band " << band << ", format " << SDL_GetPixelFormatName(format);
            }
        }
    }
}

TEST(DirectBlits, FillsGiveSdlsPixelsForEveryAlpha) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const SDL_Color colour :
             {SDL_Color{0, 0, 0, 0}, SDL_Color{255, 255, 255, 0}, SDL_Color{30, 140, 250, 0}}) {
            // The output has 512 rows, two for each alpha. The 1 × 1 source only satisfies the
            // constructor and is never drawn.
            Surfaces sdl(format, kSize, kSize * 2, 1, 1, Source, 0);
            Surfaces own(format, kSize, kSize * 2, 1, 1, Source, 0);
            SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
            // A row for each alpha, twice, over other outputs; odd widths leave a tail.
            for (int y = 0; y < kSize * 2; ++y) {
                const SDL_Color c{colour.r, colour.g, colour.b, static_cast<Uint8>(y % kSize)};
                // Start and width change from row to row, so the fill meets different alignments
                // and leftovers. Row 5 covers 251 pixels from column 2. Row 7 starts at column 1
                // with the full 256 and so reaches one past the right edge, where both sides must
                // cut it.
                const SDL_Rect row{y % 3, y, kSize - (y % 7), 1};
                SDL_SetRenderDrawColor(sdl.renderer, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(sdl.renderer, &row);
                DirectBlits::Fill(own.Out(), {0, 0, kSize, kSize * 2}, row, c);
            }
            // One flush after the loop is enough, since the surface is not read before.
            SDL_RenderFlush(sdl.renderer);
            EXPECT_EQ(Compare(sdl.Pixels(), own.Pixels(), kSize), "0 differ")
                << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << ", "
                << SDL_GetPixelFormatName(format);
        }
    }
}

TEST(DirectBlits, ClipsCutLikeSdlAndPartsOutOfThePictureAreLeftToIt) {
    std::vector<Uint32> picture_pixels(60 * 50, 0xff000000u);
    // The pitch is in bytes: 60 pixels of four bytes make 240, and the output's 100 make 400.
    const DirectBlits::Pixels picture_of{reinterpret_cast<std::uint8_t*>(picture_pixels.data()), 240, 60, 50};
    std::vector<Uint32> output(100 * 80, 0x12345678u);
    const DirectBlits::Pixels output_of{reinterpret_cast<std::uint8_t*>(output.data()), 400, 100, 80};
    // The first part starts before the picture, the second ends at column 90 of 60 and row 80 of
    // 50, and the third is too wide by a single column. Copy must answer false for each and leave
    // the drawing to its caller.
    for (const SDL_Rect part : {SDL_Rect{-9, -4, 30, 20}, SDL_Rect{40, 30, 50, 50}, SDL_Rect{0, 0, 61, 1}}) {
        EXPECT_FALSE(DirectBlits::Copy(output_of, {0, 0, 100, 80}, picture_of, part, 0, 0,
                                       {255, 255, 255, 255}, true));
    }
    // False must also mean that nothing was drawn. A copy half done would be blended a second time
    // when SDL then draws it whole.
    EXPECT_EQ(output, std::vector<Uint32>(100 * 80, 0x12345678u)) << "a copy left to SDL draws nothing";

    struct Cut {
        const char* name;
        SDL_Rect clip;
        SDL_Rect part;
        int x, y;
    };
    // In the second case the picture covers columns 5 to 64 and rows 3 to 52, while the clip keeps
    // columns 20 to 50 and rows 15 to 31, so all four sides are cut. The third loses 13 columns on
    // the left and the rows from 80 on. The last moves the picture's last pixel to the output's
    // last one, where an index off by one would show.
    const Cut cuts[] = {
        {"inside", {0, 0, 100, 80}, {3, 5, 41, 33}, 10, 7},
        {"clipped on every side", {20, 15, 31, 17}, {0, 0, 60, 50}, 5, 3},
        {"past the output's corners", {0, 0, 100, 80}, {0, 0, 60, 50}, -13, 61},
        {"past the output's right and bottom", {0, 0, 100, 80}, {0, 0, 60, 50}, 77, 50},
        {"clip outside", {200, 200, 5, 5}, {0, 0, 60, 50}, 0, 0},
        {"one pixel", {0, 0, 100, 80}, {59, 49, 1, 1}, 99, 79},
    };
    // Colour and alpha both change with x and y, so a cut that begins one column or row off gives
    // different pixels.
    const auto picture = [](int x, int y) {
        return Source((x * 5 + y * 3) & 0xFF, (x * 11 + y * 17) & 0xFF);
    };
    for (const Cut& cut : cuts) {
        for (const bool blend : {true, false}) {
            Surfaces sdl(SDL_PIXELFORMAT_ARGB8888, 100, 80, 60, 50, picture, 0);
            Surfaces own(SDL_PIXELFORMAT_ARGB8888, 100, 80, 60, 50, picture, 0);
            SDL_SetTextureBlendMode(sdl.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_RenderSetClipRect(sdl.renderer, &cut.clip);
            // The target has the size of the part, so SDL copies without scaling, as Copy does.
            const SDL_Rect to{cut.x, cut.y, cut.part.w, cut.part.h};
            SDL_RenderCopy(sdl.renderer, sdl.texture, &cut.part, &to);
            SDL_RenderFlush(sdl.renderer);
            void* pixels = nullptr;
            int pitch = 0;
            ASSERT_EQ(SDL_LockTexture(own.texture, nullptr, &pixels, &pitch), 0);
            SDL_UnlockTexture(own.texture);
            // True is expected even with the clip outside the output: a copy with nothing left to
            // draw counts as done, unlike a part that reaches out of its picture.
            EXPECT_TRUE(DirectBlits::Copy(own.Out(), cut.clip,
                                          {static_cast<std::uint8_t*>(pixels), pitch, 60, 50}, cut.part,
                                          cut.x, cut.y, {255, 255, 255, 255}, blend));
            EXPECT_EQ(Compare(sdl.Pixels(), own.Pixels(), 100), "0 differ")
                << cut.name << (blend ? ", blended" : ", replacing");
        }
    }
}

// The window's picture scaled as it scales in: SDL's linear stretch within a
// few levels over smooth pictures, at sizes down and up, and exact where it
// does not scale or the picture is of one colour.
TEST(DirectBlits, StretchesLikeSdlsLinearStretch) {
    const int w = 160, h = 90;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha rises along the diagonal from 40 and stays at 255 once x + y reaches 108, so
            // the stretch meets both a slope and a flat area.
            const Uint32 a = static_cast<Uint32>(std::min(255, 40 + (x + y) * 2));
            static_cast<Uint32*>(from->pixels)[y * from->pitch / 4 + x] =
                (a << 24) | (static_cast<Uint32>(x * 255 / w) << 16) |
                (static_cast<Uint32>(y * 255 / h) << 8) | static_cast<Uint32>((x * y) % 256 / 4 + 60);
        }
    }
    const auto pixels = [](SDL_Surface* s) {
        return DirectBlits::Pixels{static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h,
                                   s->format->format};
    };
    // The sizes are the picture's own, two smaller, one larger, and twice the size at an offset.
    // The last ends at column 323 and row 182, inside the 330 × 190 output.
    for (const SDL_Rect to : {SDL_Rect{0, 0, 160, 90}, SDL_Rect{0, 0, 37, 21}, SDL_Rect{0, 0, 101, 57},
                              SDL_Rect{0, 0, 211, 119}, SDL_Rect{3, 2, 320, 180}}) {
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 330, 190, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, 330, 190, 32, SDL_PIXELFORMAT_ARGB8888);
        // A copy, because SDL takes the target rectangle by a pointer that is not const.
        SDL_Rect into = to;
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, sdl, &into), 0);
        ASSERT_TRUE(DirectBlits::Stretch(pixels(from), {0, 0, w, h}, pixels(own), to));
        int most = 0;
        long total = 0;
        for (int y = to.y; y < to.y + to.h; ++y) {
            for (int x = to.x; x < to.x + to.w; ++x) {
                const Uint32 a = static_cast<Uint32*>(sdl->pixels)[y * sdl->pitch / 4 + x];
                const Uint32 b = static_cast<Uint32*>(own->pixels)[y * own->pitch / 4 + x];
                // The four bytes of a pixel are compared one by one, alpha included. A difference
                // of the whole 32-bit values would weigh the top channel far above the others.
                for (int shift = 0; shift < 32; shift += 8) {
                    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                           static_cast<int>((b >> shift) & 0xFF));
                    most = std::max(most, d);
                    total += d;
                }
            }
        }
        const std::string size = std::to_string(to.w) + "x" + std::to_string(to.h);
        // Two bounds work together: no channel may be off by more than 4 levels, and the average
        // must stay under 0.6. At 37 × 21 there are 3,108 channel values, so their differences may
        // add up to 1,864 at most. A small error spread over the whole picture would pass the
        // first bound and fail the second.
        EXPECT_LE(most, 4) << size;
        EXPECT_LT(static_cast<double>(total) / (to.w * to.h * 4.0), 0.6) << size;
        if (to.w == w && to.h == h) {
            EXPECT_EQ(total, 0) << "at its own size, the picture itself";
        }
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(own);
    }
    // Of one colour: that colour everywhere, whatever the size.
    std::vector<Uint32> flat(8 * 8, 0x80c0ffeeu), out(50 * 30, 0);
    // The pitches are 8 * 4 = 32 and 50 * 4 = 200 bytes. Mixing equal pixels must give the same
    // pixel back, so weights that lose a level in rounding would show here, where the tolerance
    // above would hide them.
    ASSERT_TRUE(DirectBlits::Stretch({reinterpret_cast<std::uint8_t*>(flat.data()), 32, 8, 8}, {0, 0, 8, 8},
                                     {reinterpret_cast<std::uint8_t*>(out.data()), 200, 50, 30},
                                     {0, 0, 50, 30}));
    EXPECT_EQ(out, std::vector<Uint32>(50 * 30, 0x80c0ffeeu));
    SDL_FreeSurface(from);
}
