/*
 * Turns PNG and JPEG bytes into RGBA textures and back, through libpng's simplified API and
 * libjpeg. Decode picks the decoder by the leading bytes, not by a file name. Both decoders check
 * the byte count before parsing and the picture's size after the header, before they make the
 * texture. A failure comes back as nullopt, an empty vector or false, also where libjpeg reports
 * it by a jump. SampleBilinear stands apart: it only reads a texture.
 */
#include "engine/ImageCodec.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FrameNotes.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <jpeglib.h>
#include <png.h>

namespace engine {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// mgr must stay the first member: libjpeg hands back a pointer to it, which OnJpegError casts to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The encoder's output lives here, in memory that outlives a longjmp.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// libjpeg's own error_exit ends the process, and a replacement must not return to the library.
// This one keeps the message and jumps to the setjmp of the decode or encode under way.
void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr) {
    // libjpeg's warnings (corrupt but readable data) would go to stderr; they
    // change nothing for us.
}

// The cap itself is still allowed; one byte more is refused.
bool BytesWithinLimits(std::size_t size, const ImageLimits& limits) {
    if (size > limits.max_bytes) {
        Debug::Log("Image decode refused: " + std::to_string(size) + " bytes, over the cap of " +
                   std::to_string(limits.max_bytes));
        return false;
    }
    return true;
}

// Whether a picture of that size may be decoded; logs the refusal.
bool WithinLimits(const char* format, long long width, long long height, const ImageLimits& limits) {
    // long long holds an unsigned 32-bit size whole: a width of 3,000,000,000 stays large, where
    // an int could turn it negative and let it pass.
    if (width > limits.max_width || height > limits.max_height) {
        Debug::Log(std::string(format) + " decode refused: " + std::to_string(width) + " x " +
                   std::to_string(height) + " is over the cap of " + std::to_string(limits.max_width) +
                   " x " + std::to_string(limits.max_height));
        return false;
    }
    return true;
}

} // namespace

// Each length test comes before the bytes are read, so empty or short input is Unknown.
ImageCodec::Format ImageCodec::Detect(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, kPngSignature))
        return Format::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return Format::Jpeg;
    return Format::Unknown;
}

std::optional<Texture> ImageCodec::Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    switch (Detect(bytes)) {
    case Format::Png:
        return DecodePng(bytes, limits);
    case Format::Jpeg:
        return DecodeJpeg(bytes, limits);
    case Format::Unknown:
        break;
    }
    Debug::Log("Image decode: neither PNG nor JPEG (" + std::to_string(bytes.size()) + " bytes)");
    return std::nullopt;
}

std::optional<Texture> ImageCodec::DecodeFile(const std::filesystem::path& file, const ImageLimits& limits) {
    std::error_code ec;
    // Asking for the size first keeps a file over the cap out of memory. If the size cannot be
    // had, the read is still tried, and the decoder checks the byte count again.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > limits.max_bytes) {
        Debug::Log("Image decode refused: " + file.string() + " has " + std::to_string(size) +
                   " bytes, over the cap of " + std::to_string(limits.max_bytes));
        return std::nullopt;
    }
    auto bytes = ReadFile(file);
    if (!bytes)
        return std::nullopt;
    // Named so that it lives until Decode has returned; an unnamed temporary would end on this
    // line.
    const FrameNotes::Timed noted("picture decoded");
    return Decode(*bytes, limits);
}

std::optional<Texture> ImageCodec::DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    if (!BytesWithinLimits(bytes.size(), limits))
        return std::nullopt;
    // libpng wants the struct zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Debug::Log(std::string("PNG decode failed: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    // Only the header has been parsed so far. Leaving between the begin and finish calls needs
    // png_image_free.
    if (!WithinLimits("PNG", image.width, image.height, limits)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Makes libpng convert what the file holds, such as palette, grey or 16-bit pixels, to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    Texture texture(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 means tightly packed rows. A successful finish frees libpng's state
    // itself, so the path below does not.
    if (!png_image_finish_read(&image, nullptr, texture.rgba.data(), 0, nullptr)) {
        Debug::Log(std::string("PNG decode failed: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return texture;
}

std::optional<Texture> ImageCodec::DecodeJpeg(std::span<const std::uint8_t> bytes,
                                              const ImageLimits& limits) {
    if (!BytesWithinLimits(bytes.size(), limits))
        return std::nullopt;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = OnJpegMessage;
    Texture texture;
    std::vector<std::uint8_t> row; // declared before setjmp: longjmp must not skip a destructor
    // setjmp gives 0 at first and 1 when OnJpegError jumps back. It precedes
    // jpeg_create_decompress because that call can fail too.
    if (setjmp(err.jump)) {
        Debug::Log(std::string("JPEG decode failed: ") + err.message);
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!WithinLimits("JPEG", info.image_width, info.image_height, limits)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // Must stand between reading the header, which sets a default, and the start. Grey pictures
    // are expanded to RGB; a CMYK one cannot be converted and ends in the setjmp branch.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    texture = Texture(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    row.resize(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which moves output_scanline on.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < texture.width; ++x) {
            std::uint8_t* p = texture.Pixel(x, y);
            p[0] = row[x * 3];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3 + 2];
            // JPEG has no alpha, so each pixel is opaque.
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return texture;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const Texture& texture) {
    if (texture.width <= 0 || texture.height <= 0)
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width);
    image.height = static_cast<png_uint_32>(texture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and only reports the size needed; the second call
    // fills the buffer.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.rgba.data(), 0, nullptr)) {
        Debug::Log(std::string("PNG encode failed: ") + image.message);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.rgba.data(), 0, nullptr)) {
        Debug::Log(std::string("PNG encode failed: ") + image.message);
        return {};
    }
    // size now holds the bytes really written.
    out.resize(size);
    return out;
}

// Alpha is dropped, not blended: a transparent pixel keeps its stored colour. A quality of 0
// counts as 1, and 150 as 100.
std::vector<std::uint8_t> ImageCodec::EncodeJpeg(const Texture& texture, int quality) {
    if (texture.width <= 0 || texture.height <= 0)
        return {};
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = OnJpegMessage;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(texture.width) * 3);
    if (setjmp(err.jump)) {
        Debug::Log(std::string("JPEG encode failed: ") + err.message);
        jpeg_destroy_compress(&info);
        std::free(err.buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // Given a null buffer and size 0, libjpeg allocates the output itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&info, &err.buffer, &err.size);
    info.image_width = static_cast<JDIMENSION>(texture.width);
    info.image_height = static_cast<JDIMENSION>(texture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set already, and resets the quality, so jpeg_set_quality must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* src = texture.Pixel(0, static_cast<int>(info.next_scanline));
        for (int x = 0; x < texture.width; ++x) {
            // Four bytes in, three out: pixel 2 goes from src[8..10] to row[6..8].
            row[x * 3] = src[x * 4];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last data; only then do err.buffer and err.size describe the whole picture.
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(err.buffer, err.buffer + err.size);
    jpeg_destroy_compress(&info);
    std::free(err.buffer);
    return out;
}

bool ImageCodec::WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::string error;
    if (!AtomicFile::Write(file, bytes, &error)) {
        Debug::Log("Cannot write " + file.string() + ": " + error);
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ImageCodec::ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::Log("Cannot read " + file.string());
        return std::nullopt;
    }
    // The extra parentheses keep this from being read as a function declaration. An empty file
    // gives an empty vector, not nullopt.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Debug::Log("Cannot read " + file.string());
        return std::nullopt;
    }
    return bytes;
}

void SampleBilinear(const Texture& texture, float u, float v, std::uint8_t out[4]) {
    if (texture.width <= 0 || texture.height <= 0) {
        std::fill(out, out + 4, 0);
        return;
    }
    // Texel centres lie at half steps, hence the 0.5: at width 4, u = 0.5 gives 1.5, midway
    // between texels 1 and 2. The clamp makes the edge texel carry on outside instead of wrapping.
    const float fx = std::clamp(u * texture.width - 0.5f, 0.0f, static_cast<float>(texture.width - 1));
    const float fy = std::clamp(v * texture.height - 0.5f, 0.0f, static_cast<float>(texture.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // In the last column x1 equals x0, so nothing past the edge is read.
    const int x1 = std::min(x0 + 1, texture.width - 1);
    const int y1 = std::min(y0 + 1, texture.height - 1);
    const float tx = fx - x0;
    const float ty = fy - y0;
    const std::uint8_t* a = texture.Pixel(x0, y0);
    const std::uint8_t* b = texture.Pixel(x1, y0);
    const std::uint8_t* c = texture.Pixel(x0, y1);
    const std::uint8_t* d = texture.Pixel(x1, y1);
    for (int i = 0; i < 4; ++i) {
        // The bytes are promoted to int, so the difference may be negative: from 200 to 100 at tx
        // 0.25 gives 175.
        const float top = a[i] + (b[i] - a[i]) * tx;
        const float bottom = c[i] + (d[i] - c[i]) * tx;
        out[i] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
    }
}

} // namespace engine
