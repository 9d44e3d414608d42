/*
 * Simulates a recording device that writes mono samples into an AudioClip. Start creates the clip
 * and rewinds the position, Advance turns elapsed time into a number of queued samples, and Feed
 * writes them and handles the end of the clip. One recording state is shared by all device names.
 */
#include "engine/headless/HeadlessMicrophone.h"

#include "engine/Audio.h"

#include <algorithm>

namespace engine {

HeadlessMicrophone& HeadlessMicrophone::Install() {
    auto mic = std::make_unique<HeadlessMicrophone>();
    auto& ref = *mic;
    Audio::SetMic(std::move(mic));
    return ref;
}

// An empty name stands for the default device, but with an empty device list even that is unknown.
bool HeadlessMicrophone::Known(const std::string& device) const {
    if (devices_.empty())
        return false;
    return device.empty() || std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

AudioClipPtr HeadlessMicrophone::Start(const std::string& device, bool loop, int length_seconds,
                                       int frequency) {
    // A refused Start returns before touching any state, so a recording already running goes on.
    if (!Known(device) || length_seconds <= 0 || frequency <= 0)
        return nullptr;
    clip_ = AudioClip::Create("Microphone", length_seconds * frequency, 1, frequency);
    recording_ = true;
    loop_ = loop;
    position_ = 0;
    carry_ = 0.0;
    return clip_;
}

bool HeadlessMicrophone::IsRecording(const std::string& device) const {
    return Known(device) && recording_;
}

void HeadlessMicrophone::End(const std::string& device) {
    if (Known(device))
        recording_ = false;
}

int HeadlessMicrophone::GetPosition(const std::string& device) const {
    return Known(device) && recording_ ? position_ : 0;
}

void HeadlessMicrophone::SetInput(std::vector<float> samples) {
    input_ = std::move(samples);
    input_at_ = 0;
}

void HeadlessMicrophone::Feed(std::span<const float> samples) {
    if (!recording_ || !clip_)
        return;
    const int frames = clip_->Frames();
    for (std::size_t i = 0; i < samples.size() && recording_; ++i) {
        clip_->SetData(samples.subspan(i, 1), position_);
        // The position wraps to 0 at the end of the clip; without looping that also stops the
        // recording, and the remaining samples are dropped.
        if (++position_ >= frames) {
            position_ = 0;
            if (!loop_)
                recording_ = false;
        }
    }
}

void HeadlessMicrophone::Advance(float seconds) {
    if (!recording_ || !clip_ || seconds <= 0.0f)
        return;
    // At 8000 Hz a frame of 1/60 s is about 133.33 samples: two calls write 133 each, and the
    // third writes 134 from the saved fractions.
    carry_ += static_cast<double>(seconds) * clip_->Frequency();
    const auto count = static_cast<std::size_t>(carry_);
    carry_ -= static_cast<double>(count);
    std::vector<float> next(count, 0.0f);
    const std::size_t n = input_at_ < input_.size() ? std::min(count, input_.size() - input_at_) : 0;
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(input_at_), n, next.begin());
    // The queue moves on by n even if the clip fills up partway through Feed.
    input_at_ += n;
    Feed(next);
}

} // namespace engine
