#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace engine {

// A sound player on an object: a clip slot with volume, pitch, loop and mute,
// and one-shot effects. Sound goes to the effects backend (Audio::Effects).
class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;

    // Plays `one_shot` once at volume × this player's volume, at this player's pitch.
    void PlayOneShot(const AudioClipPtr& one_shot, float volume_scale = 1.0f);
    // Plays the clip slot (nothing when it is empty or the player is muted).
    void Play();
    void Stop();
    // Play was called and Stop was not (the backend does not report the end of a clip).
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

} // namespace engine
