/*
 * Tracks what a music player would be doing without making sound; Play and Stop both clear the
 * paused and finished flags, so no state of an old track reaches the next one.
 */
#include "engine/headless/HeadlessMusicPlayer.h"

#include "engine/Audio.h"

namespace engine {

HeadlessMusicPlayer& HeadlessMusicPlayer::Install() {
    auto player = std::make_unique<HeadlessMusicPlayer>();
    auto& ref = *player;
    Audio::SetMusic(std::move(player));
    return ref;
}

void HeadlessMusicPlayer::Play(const std::string& name, float /*fade_out*/, float /*fade_in*/) {
    track_ = name;
    paused_ = false;
    finished_ = false;
}

void HeadlessMusicPlayer::Stop() {
    track_.clear();
    paused_ = false;
    finished_ = false;
}

void HeadlessMusicPlayer::Finish() {
    if (!loop_)
        finished_ = true;
}

} // namespace engine
