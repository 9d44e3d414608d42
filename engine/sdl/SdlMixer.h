#pragma once

namespace engine {

// The sound device of the SDL backend: SDL2_mixer at 44.1 kHz, 16-bit
// stereo, 32 effect channels, and SDL's audio capture for the microphone.
// Without an output device (a machine with no sound card, CI) Open fails
// with a log line and the game runs silent on the recording backends; the
// microphone is SDL's whatever the output, so a machine without any
// capture device lists none.
class SdlMixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kEffectChannels = 32;

    // Opens the device and installs the SDL effects, music and microphone
    // backends (engine/Audio.h); false when there is no output device (the
    // microphone is installed all the same).
    static bool Open();
    // Puts the recording backends back and closes the device.
    static void Close();
    static bool IsOpen();
};

} // namespace engine
