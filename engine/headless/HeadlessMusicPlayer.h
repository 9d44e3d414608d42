#pragma once

#include "engine/MusicPlayer.h"

#include <string>

namespace engine {

// Plays no sound; keeps the player's state (track, volume, loop, paused). A
// track never ends by itself: Finish() stands for a non-looping track running
// out. (It kept every track started too, which nothing read: a record that
// grew with every scene for as long as a headless client ran.)
class HeadlessMusicPlayer : public MusicPlayer {
public:
    static HeadlessMusicPlayer& Install();

    void Play(const std::string& name, float fade_out, float fade_in) override;
    void Stop() override;
    void Pause() override { paused_ = !track_.empty(); }
    void Resume() override { paused_ = false; }
    void SetVolume(float volume) override { volume_ = volume; }
    float Volume() const override { return volume_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }
    bool IsPlaying() const override { return !track_.empty() && !paused_ && !finished_; }
    std::string Track() const override { return track_; }

    bool Paused() const { return paused_; }
    // The current track runs out (a looping track never does).
    void Finish();

private:
    std::string track_;
    float volume_ = 1.0f;
    bool loop_ = true;
    bool paused_ = false;
    bool finished_ = false;
};

} // namespace engine
