#include "app/HeadlessVoice.h"

#include "engine/headless/HeadlessMicrophone.h"

#include <cmath>

namespace app {

HeadlessVoice::HeadlessVoice() : mic_(engine::HeadlessMicrophone::Install()), voice_(Hum(4)) {}

void HeadlessVoice::Frame(float seconds) {
    if (!mic_.IsRecording("")) {
        if (!ready_) {
            mic_.SetInput(voice_); // the next recording hears it from its start
            ready_ = true;         // once, not a copy of the hum every frame
        }
        return;
    }
    ready_ = false;
    mic_.Advance(seconds);
}

std::vector<float> HeadlessVoice::Hum(float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kFrequency));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            0.3f * std::sin(static_cast<float>(i) * 0.11f) * std::sin(static_cast<float>(i) * 0.0004f);
    }
    return samples;
}

} // namespace app
