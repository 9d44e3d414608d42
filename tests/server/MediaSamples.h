#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server::test {

// A JPEG of the given size (a colour gradient), made with libjpeg.
std::string MakeJpeg(int width, int height);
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
