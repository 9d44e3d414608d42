/*
 * Owns one backend each for effects, music and microphone in static slots, filled with headless
 * objects on first use. The getters dereference their slot unchecked, which works because each
 * setter turns null into a new headless object.
 */
#include "engine/Audio.h"

#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMicrophone.h"
#include "engine/headless/HeadlessMusicPlayer.h"

namespace engine {

namespace {

std::unique_ptr<AudioDevice>& EffectsSlot() {
    static std::unique_ptr<AudioDevice> slot = std::make_unique<HeadlessAudioDevice>();
    return slot;
}

std::unique_ptr<MusicPlayer>& MusicSlot() {
    static std::unique_ptr<MusicPlayer> slot = std::make_unique<HeadlessMusicPlayer>();
    return slot;
}

std::unique_ptr<Microphone>& MicSlot() {
    static std::unique_ptr<Microphone> slot = std::make_unique<HeadlessMicrophone>();
    return slot;
}

} // namespace

AudioDevice& Audio::Effects() {
    return *EffectsSlot();
}
MusicPlayer& Audio::Music() {
    return *MusicSlot();
}
Microphone& Audio::Mic() {
    return *MicSlot();
}

void Audio::SetEffects(std::unique_ptr<AudioDevice> device) {
    // The assignment destroys the previous device, so a reference obtained earlier from Effects()
    // must not be used afterwards. The same holds for the other two setters.
    EffectsSlot() = device ? std::move(device) : std::make_unique<HeadlessAudioDevice>();
}

void Audio::SetMusic(std::unique_ptr<MusicPlayer> player) {
    MusicSlot() = player ? std::move(player) : std::make_unique<HeadlessMusicPlayer>();
}

void Audio::SetMic(std::unique_ptr<Microphone> mic) {
    MicSlot() = mic ? std::move(mic) : std::make_unique<HeadlessMicrophone>();
}

} // namespace engine
