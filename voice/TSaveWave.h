#pragma once

#include "engine/AudioClip.h"

#include <array>
#include <cstdint>
#include <vector>

// What a recorded voice message becomes before it is uploaded: the quiet
// start and end cut off, then one G.711 μ-law byte per sample.
class TSaveWave {
public:
    static constexpr int BIAS = 132;
    static constexpr int MAX = 32635;

    // The μ-law byte of every 16-bit sample value, indexed by the value's
    // 16-bit two's-complement pattern; made by `encode` on first use.
    static const std::array<std::uint8_t, 65536>& pcmToMuLawMap();

    // A new clip "TempClip" from the first to the last sample louder than
    // threshold (the test is "greater than"), with the clip's channels and
    // rate; none when no sample is louder, or no clip was given.
    static engine::AudioClipPtr TrimSilence(const engine::AudioClipPtr& clip, float threshold);

    // One μ-law byte per sample; samples beyond ±1.0 are clamped first, so a
    // loud peak stays loud instead of wrapping round to the other sign.
    static std::vector<std::uint8_t> Get_muLaw_Bytes(const engine::AudioClipPtr& clip);

    // The μ-law byte of a 16-bit sample value.
    static std::uint8_t encode(int sample);
};
