#pragma once

#include "engine/Texture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// The most a picture may be for a decode: its size in pixels and the bytes
// of its encoded form. A picture over it is refused from its header, before
// its pixels are decoded or their memory is taken. The default holds every
// picture of the game's own art; pictures from the network take a smaller one.
struct ImageLimits {
    int max_width = 4096;
    int max_height = 4096;
    std::size_t max_bytes = 64u << 20;
};

// PNG and JPEG coding of RGBA8 textures, from and to memory or files. A failed
// decode gives no texture and a line in the debug log; it never throws.
class ImageCodec {
public:
    enum class Format { Unknown, Png, Jpeg };

    // Recognises the format by its signature bytes.
    static Format Detect(std::span<const std::uint8_t> bytes);

    // Decodes PNG or JPEG (whichever the bytes are) into RGBA8; none (and a
    // log line) for a picture over the limits.
    static std::optional<Texture> Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
    static std::optional<Texture> DecodeFile(const std::filesystem::path& file,
                                             const ImageLimits& limits = {});

    static std::optional<Texture> DecodePng(std::span<const std::uint8_t> bytes,
                                            const ImageLimits& limits = {});
    static std::optional<Texture> DecodeJpeg(std::span<const std::uint8_t> bytes,
                                             const ImageLimits& limits = {});

    // Empty on failure (an empty texture included).
    static std::vector<std::uint8_t> EncodePng(const Texture& texture);
    // JPEG has no alpha: it is dropped. 75 is libjpeg's own default quality.
    static std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality = kDefaultJpegQuality);

    static constexpr int kDefaultJpegQuality = 75;

    // Writes bytes to a file, replacing it whole (AtomicFile: a reader never
    // sees half a picture); false (and a log line) on failure.
    static bool WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& file);
};

// Bilinear sample at texture coordinates u, v in 0..1 (pixel centres at
// (i + 0.5) / size, clamped at the edges), as four bytes RGBA.
void SampleBilinear(const Texture& texture, float u, float v, std::uint8_t out[4]);

} // namespace engine
