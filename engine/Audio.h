#pragma once

#include "engine/AudioDevice.h"
#include "engine/Microphone.h"
#include "engine/MusicPlayer.h"

#include <memory>

namespace engine {

// The sound backends in use. Until a backend installs its own, the headless
// ones serve, so that code and tests that play sounds always find a device.
class Audio {
public:
    static AudioDevice& Effects();
    static MusicPlayer& Music();
    static Microphone& Mic();

    // Each replaces one backend; a null pointer puts the headless one back.
    static void SetEffects(std::unique_ptr<AudioDevice> device);
    static void SetMusic(std::unique_ptr<MusicPlayer> player);
    static void SetMic(std::unique_ptr<Microphone> mic);
};

} // namespace engine
