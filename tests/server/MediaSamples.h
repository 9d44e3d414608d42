#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server::test {

// How the JPEG's data is laid out: one scan, libjpeg's usual progressive
// script (10 scans), or one scan for each coefficient of each component (190).
enum class JpegScans { Baseline, Progressive, EveryCoefficient };
// A JPEG of the given size (a colour gradient), made with libjpeg.
std::string MakeJpeg(int width, int height, JpegScans scans = JpegScans::Baseline);
// A grey 1024 x 1024 progressive JPEG whose one AC scan (a few bytes: one
// end-of-band run covers every block) is repeated until the file is about
// `bytes` long: libjpeg warns of the repeats but decodes every one, a pass
// over every block each.
std::string ScanBomb(std::size_t bytes);
// The bytes with four appended so that their CRC-32 is `crc` (a forged
// file that passes for another of the same checksum).
std::string WithCrc(std::string bytes, std::uint32_t crc);
// G.711 μ-law of a 16-bit sample, the client's encoder.
std::uint8_t MuLawEncode(int sample);
// zlib's one-shot compress of the bytes.
std::string Zip(const std::string& bytes);
// MP3 bytes decoded with mpg123: rate, channels and interleaved samples; rate 0 when it does not decode.
struct DecodedAudio {
    long rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};
DecodedAudio DecodeMp3(const std::string& mp3);

} // namespace server::test
