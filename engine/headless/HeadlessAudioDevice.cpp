#include "engine/headless/HeadlessAudioDevice.h"

#include "engine/Audio.h"

namespace engine {

HeadlessAudioDevice& HeadlessAudioDevice::Install() {
    auto device = std::make_unique<HeadlessAudioDevice>();
    auto& ref = *device;
    Audio::SetEffects(std::move(device));
    return ref;
}

void HeadlessAudioDevice::PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) {
    plays_.push_back({clip ? clip->Name() : std::string(), volume, pitch, clip});
}

} // namespace engine
