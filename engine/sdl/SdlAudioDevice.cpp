/*
 * Plays sound effects through SDL2_mixer from a cache of converted chunks, keyed by clip address
 * and pitch in hundredths. PlayOneShot asks ChunkFor for a chunk, which Convert makes on a miss,
 * then starts it on an idle channel. Trim keeps the cache near its byte budget, and ForgetUnused
 * drops the chunks of clips that no longer exist. Both pass over chunks still sounding, because a
 * channel reads the chunk's samples while it plays.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include "engine/Debug.h"
#include "engine/sdl/SdlMixer.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Linear resampling of interleaved samples to the device's rate and stereo;
// `read(frame, channel)` gives one source sample in -1..1.
template <class Read> std::vector<std::int16_t> Resample(int frames, int channels, double step, Read read) {
    // Counts the output positions 0, step, 2*step and so on that do not pass the last source
    // frame: 100 frames at step 2 give floor(49.5) + 1 = 50, the last at frame 98.
    const int out_frames = static_cast<int>(std::floor((frames - 1) / step)) + 1;
    std::vector<std::int16_t> out;
    if (frames <= 0 || out_frames <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(out_frames) * SdlMixer::kChannels);
    for (int i = 0; i < out_frames; ++i) {
        const double at = i * step;
        const int f = static_cast<int>(at);
        // The last frame has no successor, so it is mixed with itself.
        const int g = std::min(f + 1, frames - 1);
        const float t = static_cast<float>(at - f);
        for (int ch = 0; ch < SdlMixer::kChannels; ++ch) {
            // A mono source feeds every output channel; source channels beyond the output's are
            // left out.
            const int src = std::min(ch, channels - 1);
            const float v = read(f, src) * (1 - t) + read(g, src) * t;
            out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
        }
    }
    return out;
}

// Pitches that round to the same hundredth share one chunk, converted at whichever was asked for
// first: 1.0 and 1.004 are both 100.
int PitchKey(float pitch) {
    return static_cast<int>(std::lround(pitch * 100));
}

} // namespace

SdlAudioDevice::~SdlAudioDevice() {
    // Playback stops before the chunks and the sample vectors they point into go.
    Mix_HaltChannel(-1);
    for (auto& [key, entry] : chunks_) {
        Mix_FreeChunk(entry.chunk);
    }
}

SdlAudioDevice::Entry SdlAudioDevice::Convert(const AudioClip& clip, float pitch) {
    Entry entry;
    if (clip.HasSamples()) {
        const auto& samples = clip.Samples();
        const int channels = std::max(1, clip.Channels());
        // Source frames per output frame. A clip at the device's own rate and pitch 1.2 has step
        // 1.2, so 1200 frames become 1000.
        const double step = static_cast<double>(clip.Frequency()) * pitch / SdlMixer::kFrequency;
        entry.pcm = Resample(clip.Frames(), channels, step, [&](int f, int ch) {
            return samples[static_cast<std::size_t>(f) * channels + ch];
        });
    } else if (!clip.SourcePath().empty()) {
        // OGG: SDL2_mixer decodes it to the device's format.
        Mix_Chunk* loaded = Mix_LoadWAV(clip.SourcePath().c_str());
        if (!loaded) {
            Debug::Log("Sound: cannot load " + clip.SourcePath().string() + ": " + Mix_GetError());
            return entry;
        }
        // At normal pitch the loaded chunk is used as it is; it owns its samples and pcm stays
        // empty.
        if (PitchKey(pitch) == 100) {
            entry.chunk = loaded;
            return entry;
        }
        const auto* pcm = reinterpret_cast<const std::int16_t*>(loaded->abuf);
        const int frames = static_cast<int>(loaded->alen / (sizeof(std::int16_t) * SdlMixer::kChannels));
        // The samples are already at the device's rate, so the step is the pitch alone.
        entry.pcm = Resample(frames, SdlMixer::kChannels, pitch, [&](int f, int ch) {
            return pcm[static_cast<std::size_t>(f) * SdlMixer::kChannels + ch] / 32768.0f;
        });
        // Freed only now, as Resample reads from its buffer.
        Mix_FreeChunk(loaded);
    }
    if (!entry.pcm.empty()) {
        // SDL2_mixer does not copy these samples: the chunk points into pcm, which must neither be
        // resized nor go before the chunk does. Mix_FreeChunk leaves such a buffer alone.
        entry.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(entry.pcm.data()),
                                        static_cast<Uint32>(entry.pcm.size() * sizeof(std::int16_t)));
    }
    return entry;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClipPtr& clip, float pitch) {
    // Written as a negation so that a NaN pitch is refused too.
    if (!clip || !(pitch > 0.01f)) {
        return nullptr;
    }
    const Key key{clip.get(), PitchKey(pitch)};
    if (auto it = chunks_.find(key); it != chunks_.end()) {
        // The key holds only an address, which a later clip may reuse; the weak pointer tells
        // whether it is still the same clip.
        if (it->second.clip.lock() == clip) {
            it->second.last_played = ++asked_;
            return it->second.chunk;
        }
        Mix_FreeChunk(it->second.chunk); // a new clip at a freed clip's address
        chunks_.erase(it);
    }
    // A failed conversion is stored as well, with a null chunk, so a file that cannot be loaded is
    // not tried again on each play while its entry stays.
    Entry entry = Convert(*clip, pitch);
    entry.clip = clip;
    entry.last_played = ++asked_;
    Mix_Chunk* chunk = entry.chunk;
    // The vector's buffer stays where it is when the entry moves into the map.
    chunks_.emplace(key, std::move(entry));
    // The new chunk is not sounding yet, so it is named here to keep Trim from dropping it when
    // all others sound.
    Trim(chunk);
    return chunk;
}

bool SdlAudioDevice::Sounding(const Mix_Chunk* chunk) {
    for (int ch = 0; ch < SdlMixer::kEffectChannels; ++ch) {
        // Mix_GetChunk still gives a channel's last chunk after it has ended, hence the check that
        // the channel is playing.
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) {
            return true;
        }
    }
    return false;
}

std::size_t SdlAudioDevice::cachedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, entry] : chunks_) {
        bytes += entry.chunk ? entry.chunk->alen : 0;
    }
    return bytes;
}

// Runs only after a new conversion, so a smaller budget takes effect at the next one. The total
// may stay above the budget while chunks sound.
void SdlAudioDevice::Trim(const Mix_Chunk* keep) {
    std::size_t bytes = cachedBytes();
    while (bytes > budget_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            if (it->second.chunk != keep &&
                (oldest == chunks_.end() || it->second.last_played < oldest->second.last_played) &&
                !Sounding(it->second.chunk)) {
                oldest = it;
            }
        }
        if (oldest == chunks_.end()) {
            return; // everything left is sounding
        }
        // The size is read before the chunk is freed.
        bytes -= oldest->second.chunk ? oldest->second.chunk->alen : 0;
        Mix_FreeChunk(oldest->second.chunk);
        chunks_.erase(oldest);
    }
}

void SdlAudioDevice::PlayOneShot(const AudioClipPtr& clip, float volume, float pitch) {
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) {
        return;
    }
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        return; // every channel sounds: this effect is dropped
    }
    // The volume is set on the channel, since the chunk is shared by plays of other volumes, and
    // before the start so no sound begins at the channel's previous one. With SDL2_mixer's maximum
    // of 128, 0.5 gives 64.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, 0);
    // Sweeps on every 64th effect started, not on each, as it walks the whole cache.
    if (++plays_ % 64 == 0) {
        ForgetUnused();
    }
}

void SdlAudioDevice::StopAll() {
    Mix_HaltChannel(-1);
}

void SdlAudioDevice::ForgetUnused() {
    std::erase_if(chunks_, [](auto& item) {
        if (!item.second.clip.expired()) {
            return false;
        }
        // A chunk whose clip is gone may still be heard; it waits for a later sweep.
        if (Sounding(item.second.chunk)) {
            return false;
        }
        Mix_FreeChunk(item.second.chunk);
        return true;
    });
}

} // namespace engine
