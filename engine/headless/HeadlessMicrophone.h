#pragma once

#include "engine/Microphone.h"

#include <span>

namespace engine {

// A microphone whose sound the test supplies: Feed writes samples at the
// recording position, Advance writes the next seconds of the queued input
// (silence once it runs out), as a real device would during that time.
class HeadlessMicrophone : public Microphone {
public:
    static constexpr const char* kDefaultDevice = "Headless Microphone";

    HeadlessMicrophone() : devices_{kDefaultDevice} {}
    static HeadlessMicrophone& Install();

    std::vector<std::string> Devices() const override { return devices_; }
    AudioClipPtr Start(const std::string& device, bool loop, int length_seconds, int frequency) override;
    bool IsRecording(const std::string& device) const override;
    void End(const std::string& device) override;
    int GetPosition(const std::string& device) const override;

    // An empty list stands for a machine without a microphone.
    void SetDevices(std::vector<std::string> devices) { devices_ = std::move(devices); }
    void SetInput(std::vector<float> samples);
    void Feed(std::span<const float> samples);
    void Advance(float seconds);
    const AudioClipPtr& Clip() const { return clip_; }

private:
    bool Known(const std::string& device) const;

    std::vector<std::string> devices_;
    std::vector<float> input_;
    std::size_t input_at_ = 0;
    AudioClipPtr clip_;
    bool recording_ = false;
    bool loop_ = false;
    int position_ = 0;
    double carry_ = 0.0; // fractions of a sample between Advance calls
};

} // namespace engine
