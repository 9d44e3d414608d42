#pragma once

#include <vector>

namespace engine {
class HeadlessMicrophone;
}

namespace app {

// The microphone of a machine without sound devices, for the app's own
// player: it hears a voice-like hum from the start of every recording, in
// the time the frames take, so that holding the talk button records and
// sends a message as on a phone.
class HeadlessVoice {
public:
    static constexpr int kFrequency = 16000;

    // Installs the headless microphone as the app's.
    HeadlessVoice();
    // Lets `seconds` of sound reach the recording, if one runs.
    void Frame(float seconds);

    // `seconds` of the voice-like hum at kFrequency, mono.
    static std::vector<float> Hum(float seconds);

private:
    engine::HeadlessMicrophone& mic_;
    std::vector<float> voice_;
    bool ready_ = false; // the microphone has the hum from its start
};

} // namespace app
