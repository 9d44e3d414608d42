/*
 * Builds sound clips from samples, bytes or files, and turns WAV and MPEG data into interleaved
 * floats. ParseWav and ParseMpeg yield a Decoded or nothing; the in-memory decoders hand that on
 * to FromSamples, while a file-backed clip keeps just its path until an accessor calls DecodeOnce.
 * Offsets and lengths count frames, one sample per channel, and are multiplied by channels_ to
 * index the sample vector.
 */
#include "engine/AudioClip.h"

#include "engine/Debug.h"
#include "engine/FrameNotes.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <mpg123.h>

namespace engine {

namespace {

// Assembles a little-endian number: the bytes 44 AC (hex) give 0xAC44, which is 44100. The caller
// makes sure that the bytes exist.
std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

float PcmSample(std::span<const std::uint8_t> b, std::size_t at, int bits, bool is_float) {
    if (is_float) {
        const std::uint32_t raw = ReadLe(b, at, 4);
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 128 becomes 0;
        // the wider formats are signed.
        return (static_cast<int>(b[at]) - 128) / 128.0f;
    case 16:
        return static_cast<std::int16_t>(ReadLe(b, at, 2)) / 32768.0f;
    case 24: {
        // Shifting up by 8 puts the 24-bit sign into the top bit, and shifting back down spreads
        // it: FF FF FF becomes -1, not 16777215.
        std::int32_t v = static_cast<std::int32_t>(ReadLe(b, at, 3) << 8) >> 8;
        return v / 8388608.0f;
    }
    default:
        return static_cast<std::int32_t>(ReadLe(b, at, 4)) / 2147483648.0f;
    }
}

struct Decoded {
    std::vector<float> samples;
    int channels = 0;
    int frequency = 0;
};

// Walks the chunks after the 12-byte header and returns at the first data chunk. The format chunk
// must come before it, since channels and rate are still zero otherwise and the file is refused.
std::optional<Decoded> ParseWav(std::span<const std::uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = ReadLe(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Limits a chunk to the bytes really present, so a file cut short yields a shorter clip.
        const std::size_t avail = std::min<std::size_t>(size, b.size() - body);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && avail >= 16) {
            format = static_cast<int>(ReadLe(b, body, 2));
            channels = static_cast<int>(ReadLe(b, body + 2, 2));
            rate = static_cast<int>(ReadLe(b, body + 4, 4));
            bits = static_cast<int>(ReadLe(b, body + 14, 2));
            if (format == 0xFFFE && avail >= 26) // WAVE_FORMAT_EXTENSIBLE: the sub-format's first word
                format = static_cast<int>(ReadLe(b, body + 24, 2));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            const bool is_float = format == 3 && bits == 32;
            const bool is_pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (channels <= 0 || rate <= 0 || (!is_float && !is_pcm))
                return std::nullopt;
            const int step = bits / 8;
            Decoded d{{}, channels, rate};
            // Keeps whole frames only: 11 bytes of 16-bit stereo hold 5 samples, which round down
            // to 2 frames or 4 samples.
            const std::size_t count = avail / step / channels * channels;
            d.samples.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                d.samples.push_back(PcmSample(b, body + i * step, bits, is_float));
            return d;
        }
        // Chunks are padded to an even length, so a body of 5 bytes advances by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<Decoded> ParseMpeg(std::span<const std::uint8_t> b) {
    // The static initialiser runs mpg123_init once, even when several threads decode their first
    // clip together.
    static const bool initialised = [] {
        mpg123_init();
        return true;
    }();
    (void)initialised;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh)
        return std::nullopt;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted output formats, then allows 16-bit mono or stereo at each rate the
    // library lists. The read loop relies on this when it treats the output as int16 values.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Decoded d;
    if (mpg123_open_feed(mh) != MPG123_OK) {
        mpg123_delete(mh);
        return std::nullopt;
    }
    int ret = mpg123_feed(mh, b.data(), b.size());
    std::vector<std::int16_t> chunk(8192);
    // The whole input has been fed already, so any other status, such as a request for more data,
    // ends the loop. Samples delivered along with that last status are still appended, because the
    // test comes after the copy.
    while (ret == MPG123_OK || ret == MPG123_NEW_FORMAT) {
        size_t done = 0;
        // The buffer size and done are in bytes, two per sample, hence the doubling here and the
        // halving below.
        ret = mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data()), chunk.size() * 2, &done);
        if (ret == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            d.frequency = static_cast<int>(rate);
            d.channels = channels;
        }
        for (size_t i = 0; i < done / 2; ++i)
            d.samples.push_back(chunk[i] / 32768.0f);
    }
    mpg123_delete(mh);
    // Requires a known format and at least one sample; a decoding error after some good audio
    // still returns what was read up to there.
    if (d.channels <= 0 || d.frequency <= 0 || d.samples.empty())
        return std::nullopt;
    return d;
}

std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Channels and frequency are raised to at least 1, because Frames and Length divide by them.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)) {
    // Uses up the once flag, so that DecodeOnce does nothing for a clip that already has its
    // samples and never tries its empty path.
    std::call_once(decoded_, [] {});
}

AudioClip::AudioClip(std::filesystem::path file) : name_(file.stem().string()), path_(std::move(file)) {}

AudioClipPtr AudioClip::Create(std::string name, int frames, int channels, int frequency) {
    // A negative frame count gives an empty clip. The cast comes before the multiplication, so the
    // product is not computed in int.
    std::vector<float> samples(static_cast<std::size_t>(std::max(0, frames)) * std::max(1, channels), 0.0f);
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

AudioClipPtr AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                    int frequency) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

AudioClipPtr AudioClip::FromInt16(std::string name, std::span<const std::int16_t> samples, int channels,
                                  int frequency) {
    std::vector<float> f(samples.size());
    std::transform(samples.begin(), samples.end(), f.begin(), [](std::int16_t s) { return s / 32768.0f; });
    return FromSamples(std::move(name), std::move(f), channels, frequency);
}

AudioClipPtr AudioClip::FromFile(const std::filesystem::path& file) {
    return std::make_shared<AudioClip>(file);
}

AudioClipPtr AudioClip::DecodeWav(std::string name, std::span<const std::uint8_t> bytes) {
    auto d = ParseWav(bytes);
    if (!d) {
        Debug::Log("Audio decode: not a readable WAV (" + name + ")");
        return nullptr;
    }
    return FromSamples(std::move(name), std::move(d->samples), d->channels, d->frequency);
}

AudioClipPtr AudioClip::DecodeMpeg(std::string name, std::span<const std::uint8_t> bytes) {
    const FrameNotes::Timed noted("voice decoded");
    auto d = ParseMpeg(bytes);
    if (!d) {
        Debug::Log("Audio decode: not readable MPEG audio (" + name + ")");
        return nullptr;
    }
    return FromSamples(std::move(name), std::move(d->samples), d->channels, d->frequency);
}

void AudioClip::DecodeOnce() const {
    // Threads that ask at the same time wait for the one decoding. A failed read or decode also
    // counts as done: it is not retried, and the clip stays empty with the default 1 channel and
    // 44100 Hz.
    std::call_once(decoded_, [this] {
        const FrameNotes::Timed noted("sound decoded");
        auto bytes = ReadAll(path_);
        if (!bytes) {
            Debug::Log("Audio: cannot read " + path_.string());
            return;
        }
        // WAV is recognised by its content whatever the extension; MPEG is tried only for the
        // listed extensions.
        std::optional<Decoded> d = ParseWav(*bytes);
        if (!d) {
            const auto ext = path_.extension().string();
            if (ext == ".mp3" || ext == ".MP3" || ext == ".mpeg")
                d = ParseMpeg(*bytes);
        }
        if (!d)
            return; // a format only the SDL backend reads (OGG): kept by path
        samples_ = std::move(d->samples);
        channels_ = d->channels;
        frequency_ = d->frequency;
    });
}

int AudioClip::Channels() const {
    DecodeOnce();
    return channels_;
}

int AudioClip::Frequency() const {
    DecodeOnce();
    return frequency_;
}

int AudioClip::Frames() const {
    DecodeOnce();
    return static_cast<int>(samples_.size() / channels_);
}

float AudioClip::Length() const {
    // The divisor is never zero: the constructor clamps it, the parsers refuse rates of zero or
    // less, and an undecoded clip keeps its default, giving length 0.
    return static_cast<float>(Frames()) / static_cast<float>(Frequency());
}

const std::vector<float>& AudioClip::Samples() const {
    DecodeOnce();
    // The reference points at the clip's own storage, so a later SetData shows through it.
    return samples_;
}

bool AudioClip::HasSamples() const {
    return !Samples().empty();
}

// Fills all of out, with zeros after the clip's end: a mono clip of 10 samples read at offset 8
// into 4 places gives 2 samples and 2 zeros. An offset beyond the end still returns true, with
// silence.
bool AudioClip::GetData(std::span<float> out, int offset_frames) const {
    const auto& s = Samples();
    if (s.empty() || offset_frames < 0)
        return false;
    // From frames to samples: frame 3 of a stereo clip starts at index 6.
    const std::size_t from = static_cast<std::size_t>(offset_frames) * channels_;
    const std::size_t n = from < s.size() ? std::min(out.size(), s.size() - from) : 0;
    std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
    return true;
}

// Never grows the clip. Unlike GetData it returns false for an offset at or past the end, and so
// for any empty clip; input that only partly fits is cut and returns true.
bool AudioClip::SetData(std::span<const float> in, int offset_frames) {
    // Decoding comes first, since channels_ and the sample count are not known before it, and a
    // later decode would replace the written samples.
    DecodeOnce();
    if (offset_frames < 0)
        return false;
    const std::size_t from = static_cast<std::size_t>(offset_frames) * channels_;
    if (from >= samples_.size())
        return false;
    const std::size_t n = std::min(in.size(), samples_.size() - from);
    std::copy_n(in.begin(), n, samples_.begin() + static_cast<std::ptrdiff_t>(from));
    return true;
}

} // namespace engine
