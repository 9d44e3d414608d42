#pragma once

#include "engine/MusicPlayer.h"

#include <filesystem>

typedef struct _Mix_Music Mix_Music;

namespace engine {

// Background music through SDL2_mixer. A track name is an audio resource:
// "bgm/<name>" first, then the name as a path ("Title" plays
// bgm/Title.ogg). The old track fades out, then the new one starts (fading
// in); the start happens in the next frame, so volume and loop set right
// after Play apply to it. A looping track started once restarts when loop
// is switched on after it ran out.
class SdlMusicPlayer : public MusicPlayer {
public:
    SdlMusicPlayer();
    ~SdlMusicPlayer() override;
    SdlMusicPlayer(const SdlMusicPlayer&) = delete;
    SdlMusicPlayer& operator=(const SdlMusicPlayer&) = delete;

    void Play(const std::string& name, float fade_out, float fade_in) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    float Volume() const override { return volume_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }
    bool IsPlaying() const override;
    std::string Track() const override { return track_; }

    // The file a track name plays; empty when there is none.
    static std::filesystem::path Resolve(const std::string& name);
    // Starts a pending track once the old one has faded out; the frame loop calls it.
    void Update();

private:
    void Start();

    int poller_ = 0;
    Mix_Music* music_ = nullptr;
    std::string track_;
    std::filesystem::path pending_; // waiting for the fade-out
    bool has_pending_ = false;
    float fade_in_ = 0;
    float volume_ = 1;
    bool loop_ = true;
    bool paused_ = false;
};

} // namespace engine
