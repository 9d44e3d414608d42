#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The media work behind the upload endpoint.
namespace media {

// zlib-format data inflated to at most `limit` bytes; nullopt for bad data or
// when the output would pass the limit (a compressed bomb stops there).
std::optional<std::vector<std::uint8_t>> InflateBounded(std::string_view data, std::size_t limit);

// One G.711 μ-law byte to its 16-bit sample.
std::int16_t MuLawToPcm(std::uint8_t code);

// 16-bit interleaved samples to an MP3 stream (VBR, with the LAME tag so the
// decoded clip is as long as the recording). Empty on failure.
std::vector<std::uint8_t> EncodeMp3(const std::vector<std::int16_t>& samples, int rate, int channels);

struct JpegInfo {
    int width = 0;
    int height = 0;
};

// A photo's decode stops (and the photo is refused) past this many scans or
// this much time: a progressive file of thousands of tiny scans costs seconds.
constexpr int kMaxJpegScans = 64;
constexpr std::chrono::milliseconds kMaxJpegDecodeTime{250};

// Decodes the whole image; nullopt with `error` set when it does not decode
// or passes the limits above.
std::optional<JpegInfo> CheckJpeg(std::string_view data, std::string& error);

} // namespace media
} // namespace server
