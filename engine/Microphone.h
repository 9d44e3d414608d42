#pragma once

#include "engine/AudioClip.h"

#include <string>
#include <vector>

namespace engine {

// Sound capture into a clip. A device name of "" means the default device.
// Start gives a silent clip of length_seconds × frequency samples (mono) that
// fills while recording; without looping, recording ends by itself when the
// clip is full.
class Microphone {
public:
    virtual ~Microphone() = default;
    virtual std::vector<std::string> Devices() const = 0;
    // None when there is no such device.
    virtual AudioClipPtr Start(const std::string& device, bool loop, int length_seconds, int frequency) = 0;
    virtual bool IsRecording(const std::string& device) const = 0;
    virtual void End(const std::string& device) = 0;
    // The next sample the recording writes (samples per channel from the clip's start).
    virtual int GetPosition(const std::string& device) const = 0;
};

} // namespace engine
