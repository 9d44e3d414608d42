/*
 * Turns a text with its markup into one texture and keeps it for later frames. Get builds a key
 * from what shapes the picture and, when no block has that key, calls Render, which lays the text
 * out through Layout and copies each piece's glyphs onto a clear surface. Layout cuts the runs
 * into tokens, fills lines with them, then joins and measures each line's pieces again. Get stamps
 * a block with the frame that asked for it, and Sweep destroys those left unasked for too long.
 * The cache owns its textures; callers only borrow them.
 */
#include "engine/sdl/SdlTextCache.h"

#include "engine/FrameNotes.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {

namespace {

// The smallest piece a line can break around: a stretch of word characters, one space, one CJK
// character or a newline. `run` indexes the runs given to Tokenize and so picks the token's size,
// style and colour.
struct Token {
    enum class Kind { Word, Space, Cjk, Newline } kind = Kind::Word;
    std::string text;
    std::size_t run = 0;
};

// A piece of a line in one run's look. `x` counts from the line's left edge; while Lines fills the
// line it is provisional, and Merge sets the final value.
struct Segment {
    std::string text;
    std::size_t run = 0;
    int x = 0;
    int width = 0;
};

// `ascent` is the distance from the line's top to the baseline its pieces share; `height` is the
// step down to the next line, with line spacing already in it.
struct Line {
    std::vector<Segment> segments;
    int width = 0;
    int ascent = 0;
    int height = 0;
};

// The code point starting at text[i]; i moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // Needs i < text.size(). The lead byte tells how many bytes follow: for E3 80 81, two follow
    // and cp goes 0x3, 0xC0, 0x3001. Following bytes are not checked, but a sequence cut off by
    // the end of the text stops there, and i moves by at least one, so a loop over the text ends.
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return cp;
}

// These characters become tokens of their own, so a line may break between two of them without a
// space. Hangul syllables lie outside the ranges and wrap as words do.
bool IsCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Punctuation that never begins a line.
bool IsClosing(std::string_view s) {
    // Compared with a whole token, so a mark that was joined into a word, such as the one in
    // "end.", does not count.
    static constexpr std::string_view kClosing[] = {"，", "。", "、", "！", "？", "：", "；",
                                                    "」", "』", "）", "》", "〉", "…",  ",",
                                                    ".",  "!",  "?",  ":",  ";",  ")"};
    return std::find(std::begin(kClosing), std::end(kClosing), s) != std::end(kClosing);
}

std::vector<Token> Tokenize(const std::vector<Text::Run>& runs) {
    std::vector<Token> tokens;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::string_view text = runs[r].text;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t start = i;
            const char32_t cp = NextCodePoint(text, i);
            const std::string piece(text.substr(start, i - start));
            Token::Kind kind = cp == '\n'                ? Token::Kind::Newline
                               : cp == ' ' || cp == '\t' ? Token::Kind::Space
                               : IsCjk(cp)               ? Token::Kind::Cjk
                                                         : Token::Kind::Word;
            // Dropped before it can become a token, so "\r\n" gives a single newline.
            if (cp == '\r') {
                continue;
            }
            // Only characters of the same run are joined, because a token has room for one run
            // index.
            if (kind == Token::Kind::Word && !tokens.empty() && tokens.back().kind == Token::Kind::Word &&
                tokens.back().run == r) {
                tokens.back().text += piece;
            } else {
                tokens.push_back({kind, kind == Token::Kind::Space ? " " : piece, r});
            }
        }
    }
    return tokens;
}

// Lays out one text at one scale, in pixels. It keeps a reference to the fonts, which must outlive
// it. With richText off, the whole string is a single run, markup characters included.
class Layout {
public:
    // The colour's alpha is left out: the drawing applies it.
    Layout(SdlFonts& fonts, const Text& text, float pixel_scale)
        : fonts_(fonts), runs_(text.richText ? Text::ParseRichText(text.text, text.color.WithAlpha(1))
                                             : std::vector<Text::Run>{{text.text, text.color.WithAlpha(1)}}),
          base_pixels_(Pixels(text.fontSize, pixel_scale)), pixel_scale_(pixel_scale),
          line_spacing_(text.lineSpacing) {}

    const std::vector<Text::Run>& runs() const { return runs_; }

    // The style is state of the TTF_Font itself, so it is set on each call. Use the font before
    // asking for another run's, since runs of one size can differ only in style.
    TTF_Font* FontOf(std::size_t run) {
        const Text::Run& r = runs_[run];
        TTF_Font* font = fonts_.At(r.size > 0 ? Pixels(r.size, pixel_scale_) : base_pixels_);
        if (font) {
            TTF_SetFontStyle(font, (r.bold ? TTF_STYLE_BOLD : 0) | (r.italic ? TTF_STYLE_ITALIC : 0));
        }
        return font;
    }

    // Gives 0 for an empty string or when the font is missing, so such a piece takes no room.
    int Measure(const std::string& s, std::size_t run) {
        int w = 0, h = 0;
        if (TTF_Font* font = FontOf(run); font && !s.empty()) {
            TTF_SizeUTF8(font, s.c_str(), &w, &h);
        }
        return w;
    }

    // Fills lines greedily. A wrap_width of 0 or less turns wrapping off, leaving newlines as the
    // only breaks. There is at least one line in the result, even for no tokens.
    std::vector<Line> Lines(float wrap_width) {
        std::vector<Line> lines(1);
        int x = 0;
        for (const Token& t : Tokenize(runs_)) {
            if (t.kind == Token::Kind::Newline) {
                lines.emplace_back();
                x = 0;
                continue;
            }
            const int w = Measure(t.text, t.run);
            // This reference dies when a line is added below, so the code after a break goes
            // through lines.back() instead.
            Line& line = lines.back();
            // The half pixel forgives rounding: a width of 99.6 still takes 100 pixels. A token on
            // an empty line never overflows, so one wider than the wrap width gets placed and runs
            // past it instead of breaking forever.
            const bool overflow = wrap_width > 0 && x + w > wrap_width + 0.5f && !line.segments.empty();
            if (overflow && t.kind == Token::Kind::Space) {
                continue; // a break eats the space
            }
            if (overflow) {
                // Closing punctuation never starts a line: the character before
                // it goes down with it, so the line stays inside the width.
                Segment carried;
                // Say the width is 100 and the characters are 20 wide. Five fill the line, and a
                // following "。" would reach 120: the fifth moves down to x 0, the mark follows at
                // 20, and the first line keeps 80. When the line holds a single piece, there is
                // nothing to spare and the mark stays on it, past the width.
                const bool carry = IsClosing(t.text) && line.segments.size() > 1;
                if (carry) {
                    carried = std::move(line.segments.back());
                    line.segments.pop_back();
                }
                if (!IsClosing(t.text) || carry) {
                    lines.emplace_back();
                    x = 0;
                }
                if (carry) {
                    carried.x = 0;
                    x = carried.width;
                    lines.back().segments.push_back(std::move(carried));
                }
            }
            // Spaces at the start of a later line are dropped, also after a newline in the text;
            // those opening the first line stay as indentation.
            if (t.kind == Token::Kind::Space && lines.back().segments.empty() && lines.size() > 1) {
                continue;
            }
            lines.back().segments.push_back({t.text, t.run, x, w});
            x += w;
        }
        for (Line& line : lines) {
            Merge(line);
        }
        return lines;
    }

private:
    // At least 1, so that a small size at a small scale does not ask for a font of no height: size
    // 1 at 0.3 rounds to 0 and becomes 1.
    static int Pixels(int size, float scale) {
        return std::max(1, static_cast<int>(std::lround(size * scale)));
    }

    // Neighbouring pieces of one look are drawn as one, so kerning holds.
    void Merge(Line& line) {
        std::vector<Segment> merged;
        for (Segment& s : line.segments) {
            if (!merged.empty() && merged.back().run == s.run) {
                merged.back().text += s.text;
            } else {
                merged.push_back(std::move(s));
            }
        }
        int x = 0;
        int ascent = 0, descent = 0;
        // Starting from the base font gives an empty line its height, so blank lines keep their
        // room, and a line of smaller runs is no lower than the base size.
        TTF_Font* base = fonts_.At(base_pixels_);
        if (base) {
            ascent = TTF_FontAscent(base);
            descent = TTF_FontLineSkip(base) - ascent;
        }
        for (Segment& s : merged) {
            s.x = x;
            // Measured again after joining, because kerning can make the joined text's width
            // differ from the sum of its tokens.
            s.width = Measure(s.text, s.run);
            x += s.width;
            if (TTF_Font* font = FontOf(s.run)) {
                ascent = std::max(ascent, TTF_FontAscent(font));
                descent = std::max(descent, TTF_FontLineSkip(font) - TTF_FontAscent(font));
            }
        }
        line.segments = std::move(merged);
        line.width = x;
        line.ascent = ascent;
        // With an 18/6 base and a 27/9 run, ascent and descent come to 27 + 9 = 36, and a spacing
        // of 1.2 makes that 43. The minimum of 1 keeps the height positive without a font or with
        // no spacing.
        line.height = std::max(1, static_cast<int>(std::lround((ascent + descent) * line_spacing_)));
    }

    SdlFonts& fonts_;
    // Not changed after construction: the run indexes in tokens and segments point into it.
    std::vector<Text::Run> runs_;
    int base_pixels_;
    float pixel_scale_;
    float line_spacing_;
};

// Only the horizontal part of the anchor matters here, since the block is exactly as high as its
// lines. 0 is left, 1 centre, 2 right.
int HorizontalSlot(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
        return 0;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
        return 1;
    default:
        return 2;
    }
}

// Clamped before rounding, so 1.2 gives 255 instead of wrapping round in a byte; 0.5 gives 128.
SDL_Color ToSdl(const Color& c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

} // namespace

// Must run while the renderer still exists: SDL destroys a renderer's textures along with it, and
// these pointers would then be stale.
SdlTextCache::~SdlTextCache() {
    for (auto& [key, block] : blocks_) {
        SDL_DestroyTexture(block.texture);
    }
}

// The caller frees the surface. Null means there is nothing to show or a step failed.
SDL_Surface* SdlTextCache::Render(const Text& text, float pixel_scale, float wrap_width) {
    if (text.text.empty() || !fonts_.At(static_cast<int>(std::lround(text.fontSize * pixel_scale)))) {
        return nullptr;
    }
    Layout layout(fonts_, text, pixel_scale);
    std::vector<Line> lines = layout.Lines(wrap_width);
    int width = 0, height = 0;
    for (const Line& line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    // A text of newlines alone has height but no width, and ends here.
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    const int slot = HorizontalSlot(text.alignment);
    int y = 0;
    for (const Line& line : lines) {
        // Lines are aligned within the widest line, not within wrap_width: in a block 200 wide, a
        // centred line of 151 starts at 24.
        const int x0 = slot == 0 ? 0 : slot == 1 ? (width - line.width) / 2 : width - line.width;
        for (const Segment& s : line.segments) {
            TTF_Font* font = layout.FontOf(s.run);
            // A lone space draws nothing; its width already counts in the x of the pieces after
            // it.
            if (!font || s.text.empty() || s.text == " ") {
                continue;
            }
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(font, s.text.c_str(), ToSdl(layout.runs()[s.run].color));
            if (!glyphs) {
                continue;
            }
            // Copied, not blended: pieces sit side by side, and blending onto
            // the clear block would darken the glyphs' soft edges.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            // Lowers smaller fonts so that all pieces stand on one baseline: in a line of ascent
            // 27, a font of ascent 18 starts 9 pixels down.
            SDL_Rect to{x0 + s.x, y + line.ascent - TTF_FontAscent(font), glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, surface, &to);
            SDL_FreeSurface(glyphs);
        }
        y += line.height;
    }
    return surface;
}

// The pointer leads into the cache and its texture belongs there, so it must not be kept past a
// Sweep that may drop the block.
const SdlTextCache::Block* SdlTextCache::Get(const Text& text, float pixel_scale, float wrap_width,
                                             int frame) {
    if (text.text.empty()) {
        return nullptr;
    }
    const SDL_Color c = ToSdl(text.color);
    // Whatever changes the rendered pixels has to be in the key, or a stale picture comes back.
    // Alpha is left out, so a fading text keeps using one block. Scale counts in thousandths and
    // wrap width in whole pixels: 299.8 and 300.2 share the block rendered first.
    std::string key = text.text;
    key += '\x1f';
    key += std::to_string(text.fontSize) + ',' + std::to_string(std::lround(pixel_scale * 1000)) + ',' +
           std::to_string(std::lround(wrap_width)) + ',' + std::to_string(HorizontalSlot(text.alignment)) +
           ',' + std::to_string(std::lround(text.lineSpacing * 100)) + ',' + std::to_string(text.richText) +
           ',' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
    if (auto it = blocks_.find(key); it != blocks_.end()) {
        it->second.last_used = frame;
        // A failed render is remembered as well, so it is not tried again each frame while the
        // text is still being asked for.
        return it->second.texture ? &it->second : nullptr;
    }
    Block block;
    block.last_used = frame;
    const FrameNotes::Timed noted("text rendered");
    if (SDL_Surface* surface = Render(text, pixel_scale, wrap_width)) {
        block.texture = SdlTextureCache::MakeTexture(renderer_, format_,
                                                     static_cast<const std::uint8_t*>(surface->pixels),
                                                     surface->w, surface->h, surface->pitch);
        block.width = surface->w;
        block.height = surface->h;
        SDL_FreeSurface(surface);
    }
    auto& stored = blocks_[key] = block;
    return stored.texture ? &stored : nullptr;
}

void SdlTextCache::Sweep(int frame, int keep_frames) {
    std::erase_if(blocks_, [&](auto& entry) {
        // With frame 500 and keep_frames 120, a block last used in 380 stays and one from 379
        // goes.
        if (entry.second.last_used >= frame - keep_frames) {
            return false;
        }
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

std::size_t SdlTextCache::pixels() const {
    std::size_t n = 0;
    for (const auto& [key, block] : blocks_) {
        // Widened before multiplying, so the product is not limited to the range of int.
        n += static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height);
    }
    return n;
}

} // namespace engine
