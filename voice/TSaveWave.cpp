/*
 * Turns recorded float samples into μ-law bytes in two separate steps: trimming yields a new clip,
 * and the byte conversion looks each sample up in a table filled once by encode. Nothing changes
 * the clip passed in, and a missing clip gives an empty result in both steps.
 */
#include "voice/TSaveWave.h"

#include <algorithm>
#include <cmath>

std::uint8_t TSaveWave::encode(int sample) {
    const int sign = (sample >> 8) & 0x80;
    int magnitude = sample < 0 ? -sample : sample;
    if (magnitude > MAX)
        magnitude = MAX;
    // With the limit applied first, the sum is at most 32767 and at least 132, so one of bits 7 to
    // 14 is set and the search below finds it. For 1000: 1132 has its top bit at 0x400, so
    // exponent 3, mantissa 1, and ~0x31 gives 0xCE.
    magnitude += BIAS;
    int exponent = 7;
    for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

const std::array<std::uint8_t, 65536>& TSaveWave::pcmToMuLawMap() {
    static const std::array<std::uint8_t, 65536> map = [] {
        std::array<std::uint8_t, 65536> m{};
        for (int value = -32768; value <= 32767; ++value)
            m[static_cast<std::uint16_t>(value)] = encode(value);
        return m;
    }();
    return map;
}

engine::AudioClipPtr TSaveWave::TrimSilence(const engine::AudioClipPtr& clip, float threshold) {
    if (!clip)
        return nullptr;
    const std::vector<float>& samples = clip->Samples();
    auto loud = [threshold](float x) { return std::fabs(x) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return nullptr;
    // base() of the reverse iterator points one past the last loud sample, which is the end the
    // range needs.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return engine::AudioClip::FromSamples("TempClip", std::vector<float>(first, last), clip->Channels(),
                                          clip->Frequency());
}

std::vector<std::uint8_t> TSaveWave::Get_muLaw_Bytes(const engine::AudioClipPtr& clip) {
    if (!clip)
        return {};
    const auto& map = pcmToMuLawMap();
    const std::vector<float>& samples = clip->Samples();
    std::vector<std::uint8_t> bytes(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN is replaced first, since clamp would pass it through and converting it to int is
        // undefined.
        const float x = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
        const auto v = static_cast<int>(x * 32767); // toward zero
        bytes[i] = map[static_cast<std::uint16_t>(v)];
    }
    return bytes;
}
