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
    if (plays_.size() >= 2 * kKept) // the older half goes, so the newest kKept always stay
        plays_.erase(plays_.begin(), plays_.begin() + static_cast<std::ptrdiff_t>(kKept));
    plays_.push_back({clip ? clip->Name() : std::string(), volume, pitch});
}

} // namespace engine
