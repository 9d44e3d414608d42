#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The CJK font the texts are drawn with: one open face, set to the pixel
// size each text asks for. (A face costs about 2.5 MB of the font's tables,
// so a face per size grew with every new size a window or a fitted text
// brought.)
// Noto Sans CJK TC is one face of a collection file (JP, KR, SC, TC, HK): the
// Traditional Chinese face centres "，" and uses the line height the layouts
// expect. The file is found through fontconfig unless a setting names one.
class SdlFonts {
public:
    struct Face {
        std::filesystem::path file;
        int index = 0;
    };

    // The face fontconfig gives for "Noto Sans CJK TC"; none when it has no
    // CJK face of that family.
    static std::optional<Face> FindDefault();

    SdlFonts() = default;
    explicit SdlFonts(Face face) : face_(std::move(face)) {}
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    bool Valid() const { return !face_.file.empty(); }
    const Face& face() const { return face_; }
    // The font set to `pixels` (clamped to 4..400), valid until the next
    // call; null (one log line) when the file cannot be opened.
    TTF_Font* At(int pixels);

private:
    Face face_;
    TTF_Font* font_ = nullptr;
    int pixels_ = 0; // the size font_ is set to
    bool failed_ = false;
};

} // namespace engine
