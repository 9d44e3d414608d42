/*
 * Checks how sound gets into and out of clips: decoded from WAV and MPEG bytes, loaded from files,
 * read and written as samples, recorded by the headless microphone and played on the headless
 * device. The WAV input is built in memory by Put and Wav, so the expected samples can be worked
 * out by hand. No sound hardware is involved, and the recording moves on only when a test advances
 * its time.
 */
#include "engine/AudioClip.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMicrophone.h"

#include "Mp3Tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

using engine::AudioClip;

namespace {

// Writes the lowest byte first, as WAV files need: 16000 is 0x3E80, so in four bytes it becomes 80
// 3E 00 00.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Wav(int format, int bits, int channels, int rate,
                              const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts all that follows it: 36 for "WAVE", the format chunk and the data
    // header, and 8 + 4 for the extra LIST chunk. Eight data bytes give 56. Changing the LIST
    // chunk means changing this sum.
    Put(b, static_cast<std::uint32_t>(36 + 8 + 4 + data.size()), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    // An unknown chunk before "fmt " must be skipped.
    b.insert(b.end(), {'L', 'I', 'S', 'T'});
    Put(b, 4, 4);
    Put(b, 0, 4);
    b.insert(b.end(), {'f', 'm', 't', ' '});
    Put(b, 16, 4);
    Put(b, format, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz, two channels and 16 bits give 88200 and 4.
    Put(b, rate * channels * bits / 8, 4);
    Put(b, channels * bits / 8, 2);
    Put(b, bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

TEST(AudioClip, WavFormats) {
    std::vector<std::uint8_t> pcm16;
    // Samples are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just below 1.
    // Four values in two channels make two frames.
    for (std::int16_t s : {0, 16384, -32768, 32767})
        Put(pcm16, static_cast<std::uint16_t>(s), 2);
    auto clip = AudioClip::DecodeWav("w", Wav(1, 16, 2, 22050, pcm16));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Frames(), 2);
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.0f, 0.5f, -1.0f, 32767 / 32768.0f}));

    // Eight-bit WAV samples are unsigned with silence at 128: 192 becomes (192 - 128) / 128 = 0.5,
    // and 0 becomes -1.
    auto u8 = AudioClip::DecodeWav("b", Wav(1, 8, 1, 8000, {128, 0, 192}));
    ASSERT_TRUE(u8);
    EXPECT_EQ(u8->Samples(), (std::vector<float>{0.0f, -1.0f, 0.5f}));

    std::vector<std::uint8_t> f32;
    const float half = -0.25f;
    std::uint32_t raw;
    // The bits are copied because a cast would convert the value -0.25 to a whole number.
    std::memcpy(&raw, &half, 4);
    Put(f32, raw, 4);
    auto fl = AudioClip::DecodeWav("f", Wav(3, 32, 1, 16000, f32));
    ASSERT_TRUE(fl);
    EXPECT_EQ(fl->Samples(), std::vector<float>{-0.25f});
    EXPECT_FLOAT_EQ(fl->Length(), 1.0f / 16000);

    EXPECT_FALSE(AudioClip::DecodeWav("x", std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
    EXPECT_FALSE(AudioClip::DecodeWav("adpcm", Wav(2, 4, 1, 8000, {1, 2})));
}

TEST(AudioClip, MpegDecodesWhatLameEncoded) {
    const int rate = 16000;
    const auto mp3 = Mp3Tone(rate);
    ASSERT_FALSE(mp3.empty());

    auto clip = AudioClip::DecodeMpeg("voice", mp3);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), rate);
    EXPECT_EQ(clip->Channels(), 1);
    // MP3 works in whole frames and the encoder adds padding, so the length is only near one
    // second. The peak below has a tolerance too, as the coding is lossy.
    EXPECT_NEAR(clip->Length(), 1.0f, 0.15f);
    float peak = 0;
    for (float s : clip->Samples())
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 12000 / 32768.0f, 0.08f);

    EXPECT_FALSE(AudioClip::DecodeMpeg("junk", std::vector<std::uint8_t>(100, 0)));
}

TEST(AudioClip, DataAccessStaysInsideTheClip) {
    auto clip = AudioClip::Create("c", 4, 1, 100);
    const float in[] = {0.1f, 0.2f, 0.3f};
    EXPECT_TRUE(clip->SetData(in, 2)); // only two fit
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0, 0, 0.1f, 0.2f}));
    // Filled with nines so that the zero expected past the end must have been written by GetData.
    float out[3] = {9, 9, 9};
    EXPECT_TRUE(clip->GetData(out, 3));
    EXPECT_EQ(out[0], 0.2f);
    EXPECT_EQ(out[1], 0.0f); // past the end reads as silence
    // Offset 4 is the frame count, the first position outside the clip, so nothing can be written.
    EXPECT_FALSE(clip->SetData(in, 4));
}

TEST(AudioClip, FileClipsDecodeOnFirstUseAndUnknownFormatsKeepTheirName) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessaro-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::vector<std::uint8_t> pcm;
        Put(pcm, 16384, 2);
        const auto wav = Wav(1, 16, 1, 8000, pcm);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // FromFile sees it.
        std::ofstream(dir / "Click.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), wav.size());
        std::ofstream(dir / "Title.ogg", std::ios::binary) << "OggS";
    }
    auto wav = AudioClip::FromFile(dir / "Click.wav");
    EXPECT_EQ(wav->Name(), "Click");
    EXPECT_EQ(wav->Samples(), std::vector<float>{0.5f});
    auto ogg = AudioClip::FromFile(dir / "Title.ogg");
    EXPECT_EQ(ogg->Name(), "Title");
    EXPECT_FALSE(ogg->HasSamples());
    EXPECT_EQ(ogg->SourcePath(), dir / "Title.ogg");
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMicrophone, RecordsTheSuppliedSoundUntilTheBufferIsFull) {
    engine::HeadlessMicrophone mic;
    mic.SetInput({0.5f, -0.5f, 0.25f});
    auto clip = mic.Start("", false, 1, 4); // four samples
    ASSERT_TRUE(clip);
    EXPECT_TRUE(mic.IsRecording(""));
    mic.Advance(0.5f);
    EXPECT_EQ(mic.GetPosition(""), 2);
    // 0.5 s and 0.6 s at four samples a second would make 4.4, and the buffer holds 4. The input
    // had three samples, so the last one stays silent.
    mic.Advance(0.6f); // more than is left: the recording ends at the end of the buffer
    EXPECT_FALSE(mic.IsRecording(""));
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f}));

    mic.SetDevices({});
    EXPECT_FALSE(mic.Start("", false, 5, 16000));
    EXPECT_TRUE(mic.Devices().empty());
}

namespace {

// A headless client that plays for hours: its recorder of played effects
// keeps the newest plays by name and lets go of every clip.
TEST(HeadlessAudioDeviceTest, KeepsTheNewestPlaysAndHoldsNoClip) {
    engine::HeadlessAudioDevice device;
    std::weak_ptr<AudioClip> first;
    const std::size_t total = 5 * engine::HeadlessAudioDevice::kKept + 3;
    for (std::size_t i = 0; i < total; ++i) {
        auto clip = AudioClip::FromSamples("clip " + std::to_string(i), std::vector<float>(16000), 1, 16000);
        if (i == 0)
            first = clip;
        device.PlayOneShot(clip, 1, 1);
    }
    // The loop's own pointer is gone after each round, so this weak pointer is still alive only if
    // the device kept the clip.
    EXPECT_TRUE(first.expired()) << "a played clip is still held";
    ASSERT_GE(device.Plays().size(), engine::HeadlessAudioDevice::kKept);
    // The list may grow past kKept before old plays are dropped, but must stay below twice that.
    // The newest kKept have to be there at any time, which the last two checks test at both ends.
    EXPECT_LT(device.Plays().size(), 2 * engine::HeadlessAudioDevice::kKept);
    EXPECT_EQ(device.Plays().back().clip, "clip " + std::to_string(total - 1));
    EXPECT_EQ(device.Plays()[device.Plays().size() - engine::HeadlessAudioDevice::kKept].clip,
              "clip " + std::to_string(total - engine::HeadlessAudioDevice::kKept));
}

} // namespace
