#pragma once

#include "engine/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace engine {

// Sound effects through SDL2_mixer, each on a free channel of its own with
// its volume. SDL2_mixer has no pitch: a clip played at another pitch is
// resampled once and kept (pitch 1.2 plays 1.2 times as fast and higher).
// Clips with samples (WAV, MP3, recordings) are converted from them; OGG
// files are loaded by SDL2_mixer from their path. The converted sounds are
// held within a budget: past it, those played longest ago (and not sounding)
// go, and are converted again when played again.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr std::size_t kDefaultBudget = 8u << 20; // bytes of converted sound

    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) override;
    void StopAll() override;

    // The clip in the device's format at that pitch; null when it has no sound.
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip, float pitch);
    std::size_t cachedChunks() const { return chunks_.size(); }
    std::size_t cachedBytes() const;
    void SetBudget(std::size_t bytes) { budget_ = bytes; }

private:
    struct Entry {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
        std::vector<std::int16_t> pcm; // the chunk's samples when they are ours
        long long last_played = 0;
    };
    using Key = std::pair<const AudioClip*, int>;

    Entry Convert(const AudioClip& clip, float pitch);
    void ForgetUnused();
    void Trim(const Mix_Chunk* keep);
    static bool Sounding(const Mix_Chunk* chunk);

    std::map<Key, Entry> chunks_;
    int plays_ = 0;
    long long asked_ = 0;
    std::size_t budget_ = kDefaultBudget;
};

} // namespace engine
