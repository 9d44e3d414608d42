#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A picture in memory: RGBA, 8 bits per channel, rows top to bottom. The
// codecs (PNG, JPEG) and the sampling helpers work on this type; sprites and
// the renderer refer to it through TexturePtr.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    Texture() = default;
    Texture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
