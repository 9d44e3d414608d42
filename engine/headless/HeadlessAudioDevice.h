#pragma once

#include "engine/AudioDevice.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Plays nothing and remembers the effects it was asked to play (at least the
// newest kKept), so that tests can ask which clip played at what volume and
// pitch. It keeps names, not clips: a headless client that plays for hours
// must not hold every voice message it ever heard.
class HeadlessAudioDevice : public AudioDevice {
public:
    struct Played {
        std::string clip;
        float volume;
        float pitch;
    };
    static constexpr std::size_t kKept = 1024;

    // Installs a fresh recorder as the effects backend and returns it.
    static HeadlessAudioDevice& Install();

    void PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) override;
    void StopAll() override { ++stop_all_count_; }

    const std::vector<Played>& Plays() const { return plays_; }
    void Clear() { plays_.clear(); }
    int StopAllCount() const { return stop_all_count_; }

private:
    std::vector<Played> plays_;
    int stop_all_count_ = 0;
};

} // namespace engine
