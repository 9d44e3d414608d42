#pragma once

#include "engine/Microphone.h"

#include <cstdint>

namespace engine {

// The microphone through SDL2 audio capture: mono 16-bit at the asked rate
// (SDL converts from what the device has). The captured sound is fetched
// once per frame into the clip at the recording position; without looping
// the recording stops when the clip is full. A machine without a capture
// device lists no device and Start gives none.
class SdlMicrophone : public Microphone {
public:
    SdlMicrophone();
    ~SdlMicrophone() override;
    SdlMicrophone(const SdlMicrophone&) = delete;
    SdlMicrophone& operator=(const SdlMicrophone&) = delete;

    std::vector<std::string> Devices() const override;
    AudioClipPtr Start(const std::string& device, bool loop, int length_seconds, int frequency) override;
    bool IsRecording(const std::string& device) const override;
    void End(const std::string& device) override;
    int GetPosition(const std::string& device) const override;

    // Moves what the device captured into the clip; the frame loop calls it.
    void Pump();

private:
    void Close();

    int poller_ = 0;
    std::uint32_t device_ = 0;
    AudioClipPtr clip_;
    bool loop_ = false;
    int position_ = 0;
};

} // namespace engine
