#pragma once

#include "engine/Text.h"

#include <SDL_pixels.h>
#include <cstdint>

#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SdlFonts;

// Texts drawn into textures, kept while they are in use. A text is laid out
// at the pixel size it shows at (font size × the canvas scale), so that it
// stays sharp in any window; its colour's alpha is applied when drawing, so
// a fade does not lay the text out again. Lines wrap at the rectangle's
// width: between words, and between any two CJK characters except before
// closing punctuation ("，" "。" never start a line: the character before
// them moves down with them).
class SdlTextCache {
public:
    struct Block {
        SDL_Texture* texture = nullptr;
        int width = 0;  // pixels
        int height = 0; // pixels
        int last_used = 0;
    };

    // Blocks become textures of `format` (the output's).
    SdlTextCache(SDL_Renderer* renderer, SdlFonts& fonts, std::uint32_t format = SDL_PIXELFORMAT_ARGB8888)
        : renderer_(renderer), fonts_(fonts), format_(format) {}
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The text laid out at `pixel_scale` pixels per canvas unit, wrapped at
    // wrap_width pixels; null for an empty text or without a font.
    const Block* Get(const Text& text, float pixel_scale, float wrap_width, int frame);
    // Frees the blocks not used since `frame` - keep_frames.
    void Sweep(int frame, int keep_frames = 60);
    std::size_t size() const { return blocks_.size(); }
    // Pixels of the blocks kept (4 bytes each).
    std::size_t pixels() const;

    // The text as an RGBA surface (null when empty); the caller frees it.
    SDL_Surface* Render(const Text& text, float pixel_scale, float wrap_width);

private:
    SDL_Renderer* renderer_;
    SdlFonts& fonts_;
    std::uint32_t format_;
    std::unordered_map<std::string, Block> blocks_;
};

} // namespace engine
