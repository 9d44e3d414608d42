/*
 * Finds a CJK face through fontconfig and opens it with SDL_ttf on the first At call, not on
 * construction. One open handle serves all sizes: asking for another size resizes it in place. A
 * failed open is remembered, so later calls return null without trying or logging again.
 */
#include "engine/sdl/SdlFonts.h"

#include "engine/Debug.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace engine {

std::optional<SdlFonts::Face> SdlFonts::FindDefault() {
    if (!FcInit()) {
        return std::nullopt;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK TC:style=Regular"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<Face> face;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
        // fontconfig answers with some font whatever is installed: only a
        // CJK face will do for the game's texts.
        const std::string name = reinterpret_cast<const char*>(family);
        if (name.find("CJK") != std::string::npos) {
            face = Face{reinterpret_cast<const char*>(file), index};
        }
    }
    // `file` and `family` point into the match, so it is destroyed only after the Face has copied
    // the path.
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

SdlFonts::~SdlFonts() {
    // TTF_CloseFont needs the library still running; after a TTF_Quit the handle is left alone.
    if (font_ && TTF_WasInit()) {
        TTF_CloseFont(font_);
    }
}

TTF_Font* SdlFonts::At(int pixels) {
    pixels = std::clamp(pixels, 4, 400);
    if (!font_ && !failed_ && Valid()) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Debug::Log(std::string("Font: TTF_Init failed: ") + TTF_GetError());
        } else if (font_ = TTF_OpenFontIndex(face_.file.c_str(), pixels, face_.index); font_) {
            pixels_ = pixels;
        } else {
            Debug::Log("Font: cannot open " + face_.file.string() + ": " + TTF_GetError());
        }
        failed_ = !font_;
    }
    if (font_ && pixels_ != pixels) {
        // A font just opened has its size already and skips this. On failure pixels_ keeps the old
        // size, so the next call tries again.
        if (TTF_SetFontSize(font_, pixels) != 0) {
            Debug::Log("Font: cannot set size " + std::to_string(pixels) + ": " + TTF_GetError());
            return nullptr;
        }
        pixels_ = pixels;
    }
    return font_;
}

} // namespace engine
