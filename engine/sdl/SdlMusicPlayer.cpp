/*
 * Plays one music track at a time and defers each change of track: Play notes the wanted file and
 * fades out or halts the old music, and Update, run by the frame loop, calls Start once the mixer
 * has gone quiet. track_, paused_ and has_pending_ hold what the caller asked for, which can
 * differ from the mixer's state until then.
 */
#include "engine/sdl/SdlMusicPlayer.h"

#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/Loop.h"
#include "engine/Resources.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int Milliseconds(float seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds * 1000)));
}

} // namespace

SdlMusicPlayer::SdlMusicPlayer() {
    poller_ = Loop::AddPoller([this] { Update(); });
}

SdlMusicPlayer::~SdlMusicPlayer() {
    Loop::RemovePoller(poller_);
    Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
    }
}

std::filesystem::path SdlMusicPlayer::Resolve(const std::string& name) {
    for (const std::string& path : {"bgm/" + name, name}) {
        // A clip without a source file counts as not found, since SDL_mixer loads the track from a
        // path.
        if (AudioClipPtr clip = Resources::LoadAudioClip(path); clip && !clip->SourcePath().empty()) {
            return clip->SourcePath();
        }
    }
    return {};
}

void SdlMusicPlayer::Play(const std::string& name, float fade_out, float fade_in) {
    track_ = name;
    paused_ = false;
    pending_ = Resolve(name);
    if (pending_.empty()) {
        Debug::Log("Music: no track " + name);
    }
    has_pending_ = !pending_.empty();
    fade_in_ = fade_in;
    // Paused music does not advance its fade and would keep the new track waiting, so it is halted
    // at once, as with a zero fade_out.
    if (has_pending_ && Mix_PlayingMusic() && !Mix_PausedMusic() && fade_out > 0) {
        Mix_FadeOutMusic(Milliseconds(fade_out));
        return;
    }
    Mix_HaltMusic();
    if (!has_pending_ && music_) {
        // Nothing to play: the old track must not come back when looping.
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

void SdlMusicPlayer::Update() {
    if (has_pending_) {
        if (!Mix_PlayingMusic()) {
            Start();
        }
        return;
    }
    // Stop clears track_ but keeps music_ loaded; without the track_ test a stopped track would
    // start again here.
    if (music_ && loop_ && !paused_ && !Mix_PlayingMusic() && !track_.empty()) {
        Mix_PlayMusic(music_, -1); // looping was switched on after a single play ran out
    }
}

void SdlMusicPlayer::Start() {
    has_pending_ = false;
    if (music_) {
        Mix_FreeMusic(music_);
    }
    music_ = Mix_LoadMUS(pending_.c_str());
    if (!music_) {
        Debug::Log("Music: cannot load " + pending_.string() + ": " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    const int loops = loop_ ? -1 : 1;
    if (fade_in_ > 0) {
        Mix_FadeInMusic(music_, loops, Milliseconds(fade_in_));
    } else {
        Mix_PlayMusic(music_, loops);
    }
    // Pause may have come between Play and this start, when the mixer had nothing to pause.
    if (paused_) {
        Mix_PauseMusic();
    }
}

void SdlMusicPlayer::Stop() {
    has_pending_ = false;
    track_.clear();
    paused_ = false;
    Mix_HaltMusic();
}

void SdlMusicPlayer::Pause() {
    paused_ = !track_.empty();
    Mix_PauseMusic();
}

void SdlMusicPlayer::Resume() {
    paused_ = false;
    Mix_ResumeMusic();
}

void SdlMusicPlayer::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // MIX_MAX_VOLUME is 128, so a volume of 0.5 gives 64.
    Mix_VolumeMusic(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

bool SdlMusicPlayer::IsPlaying() const {
    // A pending track counts as playing, so callers see no gap while the old one fades out.
    return !track_.empty() && !paused_ && (has_pending_ || Mix_PlayingMusic());
}

} // namespace engine
