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
// files are loaded by SDL2_mixer from their path.
class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) override;
    void StopAll() override;

    // The clip in the device's format at that pitch; null when it has no sound.
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip, float pitch);
    std::size_t cachedChunks() const { return chunks_.size(); }

private:
    struct Entry {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
        std::vector<std::int16_t> pcm; // the chunk's samples when they are ours
    };
    using Key = std::pair<const AudioClip*, int>;

    Entry Convert(const AudioClip& clip, float pitch);
    void ForgetUnused();

    std::map<Key, Entry> chunks_;
    int plays_ = 0;
};

} // namespace engine
