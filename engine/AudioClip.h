#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

// A piece of sound: interleaved float samples in -1..1, a channel count and a
// sample rate. Clips made from samples (the microphone, trimming, downloads)
// hold their samples; clips loaded from a file decode on first use, so that a
// scene that names thirty effects does not decode any it never plays. WAV
// (PCM 8/16/24/32 bit, float) is read by hand, MP3 through libmpg123; any other
// file stays a named clip without samples (the SDL backend plays it by path).
class AudioClip {
public:
    // A silent clip of `frames` samples per channel.
    static AudioClipPtr Create(std::string name, int frames, int channels, int frequency);
    static AudioClipPtr FromSamples(std::string name, std::vector<float> samples, int channels,
                                    int frequency);
    static AudioClipPtr FromInt16(std::string name, std::span<const std::int16_t> samples, int channels,
                                  int frequency);
    // Decodes lazily; the clip is named after the file's stem.
    static AudioClipPtr FromFile(const std::filesystem::path& file);
    // Decoders from memory; none (and a log line) when the bytes are not that format.
    static AudioClipPtr DecodeWav(std::string name, std::span<const std::uint8_t> bytes);
    static AudioClipPtr DecodeMpeg(std::string name, std::span<const std::uint8_t> bytes);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Channels() const;
    int Frequency() const;
    // Samples per channel.
    int Frames() const;
    // Seconds.
    float Length() const;
    // All samples, interleaved; decodes a file-backed clip on first call.
    const std::vector<float>& Samples() const;
    // Copies samples starting at frame `offset` into `out` (as far as the clip
    // reaches); false when the clip has no samples.
    bool GetData(std::span<float> out, int offset_frames) const;
    // Writes samples starting at frame `offset`; what passes the end is dropped.
    bool SetData(std::span<const float> in, int offset_frames);
    // The file a clip was loaded from, empty for clips made from samples.
    const std::filesystem::path& SourcePath() const { return path_; }
    // Whether samples could be decoded (always true for clips from samples).
    bool HasSamples() const;

    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
    explicit AudioClip(std::filesystem::path file);

private:
    void DecodeOnce() const;

    std::string name_;
    std::filesystem::path path_;
    mutable std::once_flag decoded_;
    mutable std::vector<float> samples_;
    mutable int channels_ = 1;
    mutable int frequency_ = 44100;
};

} // namespace engine
