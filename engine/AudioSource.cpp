/*
 * Plays clips on the shared effects backend, reading the player's volume, pitch and mute at the
 * moment of the call; an empty clip plays nothing.
 */
#include "engine/AudioSource.h"

#include "engine/Audio.h"

namespace engine {

void AudioSource::PlayOneShot(const AudioClipPtr& one_shot, float volume_scale) {
    if (!one_shot || mute)
        return;
    Audio::Effects().PlayOneShot(one_shot, volume * volume_scale, pitch);
}

void AudioSource::Play() {
    if (!clip)
        return;
    playing_ = true;
    if (!mute)
        Audio::Effects().PlayOneShot(clip, volume, pitch);
}

void AudioSource::Stop() {
    playing_ = false;
}

} // namespace engine
