// The renderer draws an opaque picture tinted black (a window's shade, a
// fader) as a fill of its tint. SDL's software renderer must give the same
// pixels both ways, over any pixel, at any alpha, in the output formats used.

#include <gtest/gtest.h>

#include <SDL.h>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 256; // a column for each alpha of the tint, a row for each background

// The background: every row another colour and alpha.
std::vector<std::uint8_t> Background() {
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kSize + x) * 4];
            p[0] = static_cast<std::uint8_t>(y);
            p[1] = static_cast<std::uint8_t>(255 - y);
            p[2] = static_cast<std::uint8_t>(y * 7);
            p[3] = static_cast<std::uint8_t>(y * 13 + 1);
        }
    }
    return rgba;
}

// Each column drawn with the tint's alpha of its number, by `draw`.
std::vector<std::uint8_t> Drawn(Uint32 format,
                                const std::function<void(SDL_Renderer*, const SDL_FRect&, Uint8)>& draw) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, format);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    const std::vector<std::uint8_t> background = Background();
    SDL_ConvertPixels(kSize, kSize, SDL_PIXELFORMAT_RGBA32, background.data(), kSize * 4, format,
                      surface->pixels, surface->pitch);
    for (int a = 0; a < kSize; ++a) {
        draw(renderer, SDL_FRect{static_cast<float>(a), 0, 1, kSize}, static_cast<Uint8>(a));
    }
    SDL_RenderFlush(renderer);
    std::vector<std::uint8_t> out(kSize * kSize * 4);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), kSize * 4);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

TEST(TintedFill, AnOpaquePictureTintedBlackBlendsLikeAFillOfItsTint) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32}) {
        SDL_Texture* picture = nullptr;
        const std::vector<std::uint8_t> copied =
            Drawn(format, [&](SDL_Renderer* renderer, const SDL_FRect& at, Uint8 alpha) {
                if (!picture) {
                    // Opaque, of any colour: the tint leaves none of it.
                    picture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, 1, kSize);
                    std::vector<Uint32> pixels(kSize);
                    for (int i = 0; i < kSize; ++i) {
                        pixels[static_cast<std::size_t>(i)] = 0xff000000u | static_cast<Uint32>(i * 0x010305);
                    }
                    SDL_UpdateTexture(picture, nullptr, pixels.data(), 4);
                }
                // As the renderer copies it: blended when the tint lets anything through.
                SDL_SetTextureBlendMode(picture, alpha < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(picture, 0, 0, 0);
                SDL_SetTextureAlphaMod(picture, alpha);
                SDL_RenderCopyF(renderer, picture, nullptr, &at);
                if (alpha == 255) {
                    SDL_RenderFlush(renderer);
                    SDL_DestroyTexture(picture);
                    picture = nullptr;
                }
            });
        const std::vector<std::uint8_t> filled =
            Drawn(format, [](SDL_Renderer* renderer, const SDL_FRect& at, Uint8 alpha) {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer, 0, 0, 0, alpha);
                SDL_RenderFillRectF(renderer, &at);
            });
        int differ = 0, first = -1;
        for (std::size_t i = 0; i < copied.size(); ++i) {
            if (copied[i] != filled[i] && differ++ == 0) {
                first = static_cast<int>(i / 4);
            }
        }
        EXPECT_EQ(differ, 0) << SDL_GetPixelFormatName(format) << ": first at alpha " << first % kSize
                             << " over row " << first / kSize;
    }
}

} // namespace
