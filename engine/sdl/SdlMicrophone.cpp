/*
 * Records from an SDL capture device into an AudioClip by polling. Start opens the device and
 * hands the clip out before any sound is in it; Pump, run by the frame loop, then moves SDL's
 * queued samples in at position_. A nonzero device_ is what marks a recording as running, so Close
 * is enough to end one, and the clip and position outlive it.
 */
#include "engine/sdl/SdlMicrophone.h"

#include "engine/Debug.h"
#include "engine/Loop.h"

#include <SDL.h>
#include <algorithm>

namespace engine {

SdlMicrophone::SdlMicrophone() {
    poller_ = Loop::AddPoller([this] { Pump(); });
}

SdlMicrophone::~SdlMicrophone() {
    Loop::RemovePoller(poller_);
    Close();
}

std::vector<std::string> SdlMicrophone::Devices() const {
    std::vector<std::string> names;
    // SDL may answer -1 when it cannot list the devices; the loop then does not run and the list
    // stays empty.
    const int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        names.emplace_back(name ? name : "");
    }
    return names;
}

AudioClipPtr SdlMicrophone::Start(const std::string& device, bool loop, int length_seconds, int frequency) {
    Close();
    if (length_seconds <= 0 || frequency <= 0) {
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No callback is set, so SDL queues the sound for SDL_DequeueAudio; the final 0 allows no
    // deviation from want, so Pump can count on mono 16-bit samples.
    device_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
    if (device_ == 0) {
        Debug::Log(std::string("Microphone: cannot open \"") + device + "\": " + SDL_GetError());
        return nullptr;
    }
    clip_ = AudioClip::Create("Microphone", length_seconds * frequency, 1, frequency);
    loop_ = loop;
    position_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return clip_;
}

void SdlMicrophone::Pump() {
    if (device_ == 0 || !clip_) {
        return;
    }
    std::int16_t buffer[2048];
    std::vector<float> samples;
    Uint32 got = 0;
    while ((got = SDL_DequeueAudio(device_, buffer, sizeof buffer)) > 0) {
        const std::size_t n = got / sizeof(std::int16_t);
        samples.resize(n);
        std::transform(buffer, buffer + n, samples.begin(), [](std::int16_t s) { return s / 32768.0f; });
        std::size_t done = 0;
        // One read can cross the clip's end: with 48000 frames and position 47000, 2048 samples go
        // in as 1000, then, when looping, 1048 from frame 0.
        while (done < n) {
            const int room = clip_->Frames() - position_;
            const int take = std::min<int>(room, static_cast<int>(n - done));
            clip_->SetData(std::span<const float>(samples.data() + done, take), position_);
            done += take;
            position_ += take;
            if (position_ >= clip_->Frames()) {
                if (!loop_) {
                    Close(); // a full clip ends the recording
                    return;
                }
                position_ = 0;
            }
        }
    }
}

bool SdlMicrophone::IsRecording(const std::string&) const {
    return device_ != 0;
}

void SdlMicrophone::End(const std::string&) {
    // Closing discards what SDL still has queued, so the last samples are fetched first.
    Pump();
    Close();
}

int SdlMicrophone::GetPosition(const std::string&) const {
    return position_;
}

void SdlMicrophone::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

} // namespace engine
