/*
 * Makes the inputs that media tests feed to decoders, and decodes MP3 to check an encoder's
 * output. Both JPEG builders go through one in-memory encoder, passing it a callback that picks
 * the scans and one that paints each row. The checksum forger, the μ-law encoder and the zlib
 * wrapper stand alone, and no state is kept between calls.
 */
#include "MediaSamples.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <mpg123.h>
#include <zlib.h>

namespace server::test {

namespace {

// One scan carries the DC of all components, since a progressive AC scan may hold only one
// component; then come 63 AC scans for each. Three components give 1 + 3 * 63 = 190.
std::vector<jpeg_scan_info> EveryCoefficientScript(int components) {
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = ac.Se = k;
            script.push_back(ac);
        }
    return script;
}

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Appends the tail low byte first: 0x01020304 adds 04 03 02 01.
std::string WithTail(const std::string& bytes, std::uint32_t tail) {
    std::string out = bytes;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((tail >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

std::string WithCrc(std::string bytes, std::uint32_t crc) {
    // The CRC of the bytes and a four-byte tail is affine in the tail's bits:
    // find the tail by elimination over GF(2).
    const std::uint32_t base = Crc(WithTail(bytes, 0));
    std::uint32_t value[32] = {}, tail[32] = {};
    for (int bit = 0; bit < 32; ++bit) {
        // XOR with base cancels the constant part, leaving what this one tail bit does to the CRC.
        std::uint32_t v = Crc(WithTail(bytes, 1u << bit)) ^ base, t = 1u << bit;
        for (int b = 31; b >= 0 && v; --b) {
            if (!((v >> b) & 1))
                continue;
            if (!value[b]) {
                // Higher bits are already cleared, so b is the top bit of value[b]. Each pair
                // keeps one rule: flipping the bits of tail[b] changes the CRC by value[b].
                value[b] = v;
                tail[b] = t;
                break;
            }
            v ^= value[b];
            t ^= tail[b];
        }
    }
    // Going from the top bit down, each XOR leaves the settled higher bits alone. Different tails
    // give different CRCs, so all 32 slots are filled and any crc can be reached.
    std::uint32_t want = crc ^ base, found = 0;
    for (int b = 31; b >= 0; --b)
        if ((want >> b) & 1) {
            want ^= value[b];
            found ^= tail[b];
        }
    return WithTail(bytes, found);
}

namespace {

// libjpeg's encoder: `setup` chooses the scans, `fill` writes row y.
std::string Encode(int width, int height, int components,
                   const std::function<void(jpeg_compress_struct&)>& setup,
                   const std::function<void(int y, unsigned char* row)>& fill) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The standard handler exits the process on a fatal error, so no call below returns a failure.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates and grows its own, which the caller must free.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Runs after the defaults, which set num_components and would reset a scan script chosen
    // earlier.
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(static_cast<int>(cinfo.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return jpeg;
}

} // namespace

std::string ScanBomb(std::size_t bytes) {
    jpeg_scan_info script[2] = {};
    script[0].comps_in_scan = script[1].comps_in_scan = 1;
    script[1].Ss = 1;
    script[1].Se = 63;
    const std::string jpeg = Encode(
        1024, 1024, 1,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.scan_info = script;
            cinfo.num_scans = 2;
        },
        [](int, unsigned char* row) { std::fill(row, row + 1024, 128); });
    // From the second start-of-scan marker to the end-of-image marker: the AC scan.
    const std::size_t second = jpeg.find("\xFF\xDA", jpeg.find("\xFF\xDA") + 2);
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    const std::string scan = jpeg.substr(second, end - second);
    std::string bomb = jpeg.substr(0, end);
    // The 2 leaves room for the end marker. A small `bytes` adds no repeats.
    while (bomb.size() + scan.size() + 2 < bytes)
        bomb += scan;
    return bomb + "\xFF\xD9";
}

std::string MakeJpeg(int width, int height, JpegScans scans) {
    // Declared outside the lambda because cinfo keeps a pointer to it until encoding ends.
    std::vector<jpeg_scan_info> script;
    const auto setup = [&](jpeg_compress_struct& cinfo) {
        if (scans == JpegScans::Progressive) {
            jpeg_simple_progression(&cinfo);
        } else if (scans == JpegScans::EveryCoefficient) {
            script = EveryCoefficientScript(cinfo.num_components);
            cinfo.scan_info = script.data();
            cinfo.num_scans = static_cast<int>(script.size());
        }
    };
    const auto gradient = [&](int y, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
            row[x * 3 + 1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
            row[x * 3 + 2] = 128;
        }
    };
    return Encode(width, height, 3, setup, gradient);
}

// For 1000: m = 1132, whose top bit 0x400 gives e = 3; the mantissa is (1132 >> 6) & 15 = 1, and
// ~0x31 is 0xCE.
std::uint8_t MuLawEncode(int sample) {
    int sign = (sample >> 8) & 0x80;
    int m = sample < 0 ? -sample : sample;
    if (m > 32635)
        m = 32635;
    // The bias sets bit 7 or higher, so a segment is always found; after the clip the sum is at
    // most 32767.
    m += 132;
    int e = 7;
    for (int mask = 0x4000; (m & mask) == 0 && e > 0; mask >>= 1)
        --e;
    int mantissa = (m >> (e + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (e << 4) | mantissa));
}

std::string Zip(const std::string& bytes) {
    // Capacity going in, compressed length coming out, hence the resize.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

DecodedAudio DecodeMp3(const std::string& mp3) {
    DecodedAudio audio;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h)
        return audio;
    // Gapless decoding trims the encoder's padding, so the sample count can be compared with the
    // recording's.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_open_feed(h);
    mpg123_feed(h, reinterpret_cast<const unsigned char*>(mp3.data()), mp3.size());
    unsigned char buf[16384];
    for (;;) {
        std::size_t done = 0;
        int rc = mpg123_read(h, buf, sizeof buf, &done);
        if (rc == MPG123_NEW_FORMAT) {
            int enc = 0;
            mpg123_getformat(h, &audio.rate, &audio.channels, &enc);
        }
        auto* s = reinterpret_cast<std::int16_t*>(buf);
        audio.samples.insert(audio.samples.end(), s, s + done / 2);
        // A new format is news, not an end. All input was fed at once, so a call for more data
        // ends the loop, as errors do.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(h);
    return audio;
}

} // namespace server::test
