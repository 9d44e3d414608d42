/*
 * Reads a tab-separated asset list and checks single asset files by their contents. PNGs go
 * through libpng in full, while Ogg and WAV files are loaded whole and walked page by page or
 * chunk by chunk to get channels, rate and length. The file probes return no value on failure and
 * put the reason in the caller's error string, whereas a bad list throws. The functions share no
 * changing state, so they can be called in any order.
 */
#include "assets/AssetFiles.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace assets_test {

namespace {

// An empty file gives an empty string; no value means that it could not be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes 44 AC 00 00 give 0xAC44, that is 44100. The top byte is widened before its shift
// because as an int it could reach the sign bit.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint64_t Le64(const unsigned char* p) {
    return Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, not reflected, start 0.
std::uint32_t OggCrc(const unsigned char* data, std::size_t size) {
    // Built once, on the first call: entry i is the byte i, placed in the top eight bits and run
    // through eight shift steps, so the loop below can take a whole byte at a time.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    }
    return crc;
}

// A null error drops the reason, so callers need not test the pointer first.
bool Fail(std::string* error, const std::string& why) {
    if (error) {
        *error = why;
    }
    return false;
}

} // namespace

std::vector<CatalogueLine> ReadCatalogue(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::vector<CatalogueLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Skipped lines count too, so the number matches the line in the file.
        ++number;
        if (text.empty() || text[0] == '#') {
            continue;
        }
        CatalogueLine line;
        line.line = number;
        std::istringstream fields(text);
        // Path and role must not be empty. The border is optional, so a failed read of it is
        // accepted, and the peek then finds any text after a fourth field.
        if (!std::getline(fields, line.kind, '\t') || !std::getline(fields, line.path, '\t') ||
            !std::getline(fields, line.role, '\t') || line.path.empty() || line.role.empty() ||
            (std::getline(fields, line.border, '\t') && line.border.empty()) ||
            fields.peek() != std::char_traits<char>::eof()) {
            throw std::runtime_error("catalogue line " + std::to_string(number) +
                                     " is not kind, path, role[, border]: " + text);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// "Tile[12]" gives "Tile" and 12. The last bracket counts, so "a[1][2]" gives "a[1]" and 2. A role
// without a name before the bracket, or with anything but digits inside, has no value.
std::optional<TableEntry> SplitRole(const std::string& role) {
    if (role.empty() || role.back() != ']') {
        return std::nullopt;
    }
    std::size_t open = role.rfind('[');
    if (open == std::string::npos || open == 0) {
        return std::nullopt;
    }
    std::string digits = role.substr(open + 1, role.size() - open - 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return TableEntry{role.substr(0, open), std::stoi(digits)};
}

std::optional<ImageInfo> DecodePng(const std::filesystem::path& file, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        // The message lives inside the image struct, so it is copied out before the struct is
        // released.
        Fail(error, std::string("not a PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // The pixels are decoded only to prove that they can be; the header alone would not show
    // damaged image data. The buffer is dropped afterwards.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        Fail(error, std::string("PNG does not decode: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    ImageInfo info{static_cast<int>(image.width), static_cast<int>(image.height)};
    png_image_free(&image);
    if (info.width == 0 || info.height == 0) {
        Fail(error, "empty image");
        return std::nullopt;
    }
    return info;
}

// Every page must be whole and match its checksum, with no stray bytes between or after pages. The
// length comes from the last page's granule position, which in Vorbis counts samples per channel:
// 96000 at 48000 Hz is 2 seconds.
std::optional<AudioInfo> ProbeOgg(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadFile(file);
    if (!bytes) {
        Fail(error, "cannot read");
        return std::nullopt;
    }
    std::string& b = *bytes;
    auto* u = reinterpret_cast<unsigned char*>(b.data());
    std::size_t pos = 0;
    AudioInfo info;
    std::uint64_t last_granule = 0;
    int pages = 0;
    bool last_page = false;
    while (pos < b.size()) {
        if (b.size() - pos < 27 || std::memcmp(u + pos, "OggS", 4) != 0 || u[pos + 4] != 0) {
            Fail(error, "broken Ogg page at byte " + std::to_string(pos));
            return std::nullopt;
        }
        const int segments = u[pos + 26];
        if (b.size() - pos < 27u + segments) {
            Fail(error, "truncated Ogg page header");
            return std::nullopt;
        }
        // The segment table holds one length byte per segment, and their sum is the body size. Two
        // segments of 255 and 45 make a body of 300 and a page of 27 + 2 + 300 = 329 bytes.
        std::size_t body = 0;
        for (int i = 0; i < segments; ++i) {
            body += u[pos + 27 + i];
        }
        const std::size_t page_size = 27 + segments + body;
        if (b.size() - pos < page_size) {
            Fail(error, "truncated Ogg page");
            return std::nullopt;
        }
        const std::uint32_t stored = Le32(u + pos + 22);
        // The checksum is defined over the page with its own four bytes set to zero, so they are
        // cleared in a copy.
        std::string page(b, pos, page_size);
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(reinterpret_cast<unsigned char*>(page.data()), page.size()) != stored) {
            Fail(error, "Ogg page " + std::to_string(pages) + " fails its checksum");
            return std::nullopt;
        }
        // Only the first page carries the identification header, which gives the channels and the
        // rate.
        if (pages == 0) {
            const unsigned char* packet = u + pos + 27 + segments;
            if (body < 30 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
                Fail(error, "first Ogg packet is not a Vorbis identification header");
                return std::nullopt;
            }
            info.channels = packet[11];
            info.rate = static_cast<int>(Le32(packet + 12));
        }
        last_granule = Le64(u + pos + 6);
        last_page = (u[pos + 5] & 0x04) != 0;
        ++pages;
        pos += page_size;
    }
    // An empty file ends here as well, since the loop never ran and no end-of-stream flag was
    // seen.
    if (!last_page || info.rate <= 0 || info.channels <= 0) {
        Fail(error, "Ogg stream without its end or without a sample rate");
        return std::nullopt;
    }
    info.seconds = static_cast<double>(last_granule) / info.rate;
    return info;
}

std::optional<AudioInfo> ProbeWav(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadFile(file);
    if (!bytes) {
        Fail(error, "cannot read");
        return std::nullopt;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(bytes->data());
    const std::size_t n = bytes->size();
    if (n < 12 || std::memcmp(u, "RIFF", 4) != 0 || std::memcmp(u + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF WAVE file");
        return std::nullopt;
    }
    AudioInfo info;
    int block_align = 0;
    // The format chunk has to come before the data chunk, because the length is worked out as soon
    // as the data is met. Other chunks are stepped over.
    for (std::size_t pos = 12; pos + 8 <= n;) {
        const std::uint32_t size = Le32(u + pos + 4);
        if (std::memcmp(u + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + size <= n) {
            info.channels = Le16(u + pos + 10);
            info.rate = static_cast<int>(Le32(u + pos + 12));
            block_align = Le16(u + pos + 20);
        } else if (std::memcmp(u + pos, "data", 4) == 0) {
            if (block_align <= 0 || info.rate <= 0 || pos + 8 + size > n) {
                Fail(error, "WAV data without a usable format or cut short");
                return std::nullopt;
            }
            // Block align is the bytes of one sample across all channels: 176400 bytes at 4 per
            // block and 44100 Hz is 1 second.
            info.seconds = static_cast<double>(size / block_align) / info.rate;
            return info;
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a size of 5
        // moves on by 14.
        pos += 8 + size + (size & 1);
    }
    Fail(error, "WAV without data");
    return std::nullopt;
}

// Checks the bit patterns of lead and continuation bytes; empty text passes.
bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: E9 starts a three-byte character, so 2. A
        // continuation byte or other unknown lead gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // Also refuses a character cut off by the end of the text, before the loop below reads its
        // bytes.
        if (extra < 0 || i + extra >= text.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

} // namespace assets_test
