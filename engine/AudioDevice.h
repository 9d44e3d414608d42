#pragma once

#include "engine/AudioClip.h"

namespace engine {

// Where sound effects go: the backend plays a clip once at a volume (0..1)
// and a pitch (1 = as recorded). The SDL backend mixes them; the headless one
// records them.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) = 0;
    // Stops every effect still sounding.
    virtual void StopAll() = 0;
};

} // namespace engine
