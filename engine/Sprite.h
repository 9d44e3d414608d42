#pragma once

// A named picture: a rectangle of a texture, or a file that is decoded only
// when a renderer first asks for its pixels (headless runs never do). Its
// size is known without decoding (read from the PNG or JPEG header).

#include "engine/Math.h"
#include "engine/Texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite {
public:
    // A sprite over a whole texture, or over `rect` of it (pixels, origin at the
    // lower left corner).
    static SpritePtr FromTexture(std::string name, TexturePtr texture, float pixels_per_unit = 100);
    static SpritePtr FromTexture(std::string name, TexturePtr texture, Rect rect,
                                 float pixels_per_unit = 100);
    // A sprite of a PNG or JPEG file; none (and a log line) when the file is
    // missing or its header is not one of the two.
    static SpritePtr FromFile(const std::filesystem::path& file, std::string name = "");
    // A sprite of a given size without pixels (tests, placeholders).
    static SpritePtr Blank(std::string name, int width, int height);

    const std::string& name() const { return name_; }
    // A number no other sprite of the run has (one made where a freed one was included).
    std::uint64_t serial() const { return serial_; }
    const std::filesystem::path& file() const { return file_; }
    int width() const { return static_cast<int>(rect_.width); }
    int height() const { return static_cast<int>(rect_.height); }
    const Rect& rect() const { return rect_; }
    // Sprite pixels per 100 canvas units: a sprite pixel is 100 / pixelsPerUnit canvas units.
    float pixelsPerUnit() const { return pixels_per_unit_; }
    void SetPixelsPerUnit(float pixels_per_unit) { pixels_per_unit_ = pixels_per_unit; }

    // The frame a sliced image keeps at its own size (sprite pixels from each
    // edge); all zero for a sprite that is not a frame.
    struct Border {
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
        bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
        bool operator==(const Border&) const = default;
    };
    const Border& border() const { return border_; }
    void SetBorder(Border border) { border_ = border; }

    // The pixels; a file sprite decodes on the first call (empty when that fails).
    TexturePtr texture() const;
    bool decoded() const { return texture_ != nullptr; }

    // Width and height from a PNG or JPEG header; false when it is neither.
    static bool ReadImageSize(const std::filesystem::path& file, int& width, int& height);

    Sprite(std::string name, TexturePtr texture, Rect rect, float pixels_per_unit);
    Sprite(std::string name, std::filesystem::path file, int width, int height);

private:
    static std::uint64_t Next_Serial();

    std::uint64_t serial_ = Next_Serial();
    std::string name_;
    std::filesystem::path file_;
    mutable TexturePtr texture_;
    mutable bool decode_failed_ = false;
    Rect rect_;
    float pixels_per_unit_ = 100;
    Border border_;
};

} // namespace engine
