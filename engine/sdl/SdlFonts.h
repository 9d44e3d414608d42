#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The CJK font the texts are drawn with, opened once per pixel size.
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
    // The font at `pixels` (clamped to 4..400); null (one log line per size)
    // when the file cannot be opened.
    TTF_Font* At(int pixels);

private:
    Face face_;
    std::map<int, TTF_Font*> open_;
};

} // namespace engine
