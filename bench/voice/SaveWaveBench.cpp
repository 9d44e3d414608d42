// What a released talk button costs before the upload starts: trimming the
// silence off a 5 s recording at 16 kHz mono and turning it into μ-law
// (target: at most 0.5 ms together), and the compression of the result.
//
//   build/main/bench/voice/bench_voice

#include "voice/TSaveWave.h"
#include "voice/TZip.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A full 5 s buffer: 0.4 s of room noise, speech-like sound to 4.6 s, then silence.
engine::AudioClipPtr Recording() {
    std::vector<float> samples(5 * 16000, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / 16000;
        if (t < 0.4f)
            samples[i] = 0.01f * std::sin(t * 900);
        else if (t < 4.6f)
            samples[i] = 0.4f * std::sin(t * 2 * 3.14159f * 220) * (0.6f + 0.4f * std::sin(t * 7));
    }
    return engine::AudioClip::FromSamples("Microphone", std::move(samples), 1, 16000);
}

void BM_TrimAndMuLaw(benchmark::State& state) {
    const auto clip = Recording();
    TSaveWave::pcmToMuLawMap(); // made once per process, before the first message
    for (auto _ : state) {
        auto trimmed = TSaveWave::TrimSilence(clip, 0.025f);
        auto bytes = TSaveWave::Get_muLaw_Bytes(trimmed);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_TrimAndMuLaw)->Unit(benchmark::kMicrosecond);

void BM_FirstMuLawTable(benchmark::State& state) {
    for (auto _ : state) {
        std::uint8_t sum = 0;
        for (int v = -32768; v <= 32767; ++v)
            sum = static_cast<std::uint8_t>(sum + TSaveWave::encode(v));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FirstMuLawTable)->Unit(benchmark::kMicrosecond);

void BM_Zip(benchmark::State& state) {
    const auto bytes = TSaveWave::Get_muLaw_Bytes(TSaveWave::TrimSilence(Recording(), 0.025f));
    for (auto _ : state) {
        auto z = TZip::zip(bytes);
        benchmark::DoNotOptimize(z.data());
    }
}
BENCHMARK(BM_Zip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
