/*
 * Makes sprites from textures, from picture files or from a bare size. For a file, only the PNG or
 * JPEG header is read at first, to learn width and height; the pixels are decoded by the first
 * texture() call and then kept. An unreadable header gives a null sprite, a failed decode a null
 * texture.
 */
#include "engine/Sprite.h"

#include "engine/Debug.h"
#include "engine/ImageCodec.h"

#include <array>
#include <atomic>
#include <fstream>

namespace engine {

namespace {

int BigEndian16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

int BigEndian32(const unsigned char* p) {
    // The top byte is shifted as unsigned to stay clear of the sign bit. A value of 2^31 or more
    // comes out negative, and PngSize rejects it.
    return static_cast<int>((static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

bool PngSize(std::ifstream& in, int& w, int& h) {
    // Signature (8), IHDR length and type (8), then width and height.
    std::array<unsigned char, 24> head{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return false;
    }
    static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSig), std::end(kSig), head.begin()) ||
        std::string(&head[12], &head[16]) != "IHDR") {
        return false;
    }
    w = BigEndian32(&head[16]);
    h = BigEndian32(&head[20]);
    return w > 0 && h > 0;
}

bool JpegSize(std::ifstream& in, int& w, int& h) {
    in.seekg(0);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xff || soi[1] != 0xd8) {
        return false;
    }
    // Walk the segments up to a start-of-frame marker (SOF0..SOF15 but DHT, JPG, DAC).
    for (;;) {
        unsigned char m[2];
        if (!in.read(reinterpret_cast<char*>(m), 2) || m[0] != 0xff) {
            return false;
        }
        // Further 0xff bytes before the marker code are padding and are skipped.
        while (m[1] == 0xff) {
            if (!in.read(reinterpret_cast<char*>(&m[1]), 1)) {
                return false;
            }
        }
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) {
            return false;
        }
        int length = BigEndian16(len);
        // The length counts its own two bytes, so less than 2 is malformed; a length of 16 leaves
        // 14 bytes to skip.
        if (length < 2) {
            return false;
        }
        bool sof = m[1] >= 0xc0 && m[1] <= 0xcf && m[1] != 0xc4 && m[1] != 0xc8 && m[1] != 0xcc;
        if (sof) {
            unsigned char f[5];
            if (!in.read(reinterpret_cast<char*>(f), 5)) {
                return false;
            }
            // f[0] is the sample precision, and height comes before width: the bytes 02 D0 05 00
            // after it give 720 high and 1280 wide.
            h = BigEndian16(&f[1]);
            w = BigEndian16(&f[3]);
            return w > 0 && h > 0;
        }
        in.seekg(length - 2, std::ios::cur);
    }
}

} // namespace

std::uint64_t Sprite::Next_Serial() {
    static std::atomic<std::uint64_t> last{0}; // sprites are made on the loading threads too
    // Incremented before it is returned, so the first serial is 1.
    return ++last;
}

Sprite::Sprite(std::string name, TexturePtr texture, Rect rect, float pixels_per_unit)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pixels_per_unit_(pixels_per_unit) {}

Sprite::Sprite(std::string name, std::filesystem::path file, int width, int height)
    : name_(std::move(name)),
      file_(std::move(file)), rect_{0, 0, static_cast<float>(width), static_cast<float>(height)} {}

SpritePtr Sprite::FromTexture(std::string name, TexturePtr texture, float pixels_per_unit) {
    // A null texture gives an empty rectangle. It is computed here, before the texture is moved
    // on.
    Rect r{0, 0, texture ? static_cast<float>(texture->width) : 0,
           texture ? static_cast<float>(texture->height) : 0};
    return FromTexture(std::move(name), std::move(texture), r, pixels_per_unit);
}

SpritePtr Sprite::FromTexture(std::string name, TexturePtr texture, Rect rect, float pixels_per_unit) {
    return std::make_shared<Sprite>(std::move(name), std::move(texture), rect, pixels_per_unit);
}

SpritePtr Sprite::FromFile(const std::filesystem::path& file, std::string name) {
    int w = 0;
    int h = 0;
    if (!ReadImageSize(file, w, h)) {
        Debug::Log("Sprite: cannot read the picture " + file.string());
        return nullptr;
    }
    if (name.empty()) {
        name = file.stem().string();
    }
    return std::make_shared<Sprite>(std::move(name), file, w, h);
}

SpritePtr Sprite::Blank(std::string name, int width, int height) {
    // With neither a texture nor a file, texture() returns null without trying to decode.
    return std::make_shared<Sprite>(
        std::move(name), nullptr, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, 100.0f);
}

bool Sprite::ReadImageSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    if (PngSize(in, width, height)) {
        return true;
    }
    // A file shorter than the 24 bytes PngSize wants leaves the stream failed, and without the
    // clear JpegSize could not read from it.
    in.clear();
    return JpegSize(in, width, height);
}

TexturePtr Sprite::texture() const {
    // A failure is remembered, so a bad file is not decoded again on each call.
    if (!texture_ && !file_.empty() && !decode_failed_) {
        if (auto decoded = ImageCodec::DecodeFile(file_)) {
            texture_ = std::make_shared<Texture>(std::move(*decoded));
        } else {
            decode_failed_ = true;
        }
    }
    return texture_;
}

} // namespace engine
