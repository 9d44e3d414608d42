#pragma once

#include <string>

namespace engine {

// The background music: one named track at a time ("Title", "Tessaro"), with
// a fade-out of the old and a fade-in of the new track. Volume 0..1.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    // Fades the current track out over fade_out seconds and the named one in
    // over fade_in seconds (0: at once).
    virtual void Play(const std::string& name, float fade_out, float fade_in) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    // A track is sounding: started, not paused, not stopped and not run out.
    virtual bool IsPlaying() const = 0;
    // The track last started, empty after Stop.
    virtual std::string Track() const = 0;
};

} // namespace engine
