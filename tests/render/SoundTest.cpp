// The SDL backend's sound on SDL's stand-in drivers: "dummy" plays into
// nothing in real time, "disk" records from a file, and a driver that does
// not exist is a machine without sound.

#include "engine/Audio.h"
#include "engine/AudioClip.h"
#include "engine/Resources.h"
#include "engine/headless/Headless.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlMixer.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using engine::Audio;
using engine::headless::Headless;

// Each test sets SDL_AUDIODRIVER itself and then opens the mixer, in that order, because SDL picks
// its driver from the environment when audio opens. TearDown undoes both, so one test's driver
// does not leak into the next.
class SdlSound : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // The process id keeps test processes that run side by side from sharing this folder or
        // removing each other's.
        folder = std::filesystem::temp_directory_path() / ("tessaro-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Closed first: the disk driver's files lie in the folder that is removed at the end.
        engine::SdlMixer::Close();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILEIN");
        ::unsetenv("SDL_DISKAUDIOFILE");
        Headless::Reset();
        std::filesystem::remove_all(folder);
    }

    // Frames until done() holds, in real time (the drivers run in real time).
    static bool FramesUntil(const std::function<bool()>& done, double seconds = 3) {
        // done() is asked before the clock, so a condition that already holds returns true without
        // a frame. With at least 10 ms of sleep a round, the default 3 seconds allow at most about
        // 300 frames.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Headless::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::filesystem::path folder;
};

TEST_F(SdlSound, WithoutAnyAudioTheGameRunsSilentAndHasNoMicrophone) {
    ::setenv("SDL_AUDIODRIVER", "nosuch", 1);
    // The failed open is part of the case: each call below has to work without a mixer behind it.
    EXPECT_FALSE(engine::SdlMixer::Open());
    auto clip = engine::AudioClip::Create("Beep", 4410, 1, 44100);
    Audio::Effects().PlayOneShot(clip, 1, 1); // the recording stand-in takes it
    Audio::Music().Play("Title", 0, 0);
    Headless::Step();
    EXPECT_TRUE(Audio::Mic().Devices().empty()) << "the voice window says \"No Record Device!\"";
    EXPECT_FALSE(Audio::Mic().Start("", false, 5, 16000));
}

TEST_F(SdlSound, EffectsSoundOnTheirOwnChannelsAtTheirPitch) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::SdlMixer::Open());
    // 22,050 mono samples at 22,050 Hz last one second, so the tones are still sounding when the
    // channels are counted.
    std::vector<float> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // A square wave: samples 0 to 49 are -0.5, 50 to 99 are 0.5, and so on.
        tone[i] = (i / 50) % 2 ? 0.5f : -0.5f;
    }
    // Decoded samples (WAV, MP3, recordings) and an OGG file of the assets.
    auto samples = std::make_shared<engine::AudioClip>("Tone", tone, 1, 22050);
    auto ogg = engine::Resources::LoadAudioClip("Sound/Click");
    ASSERT_TRUE(ogg);
    Audio::Effects().PlayOneShot(samples, 0.5f, 1.0f);
    Audio::Effects().PlayOneShot(samples, 1.0f, 1.5f);
    Audio::Effects().PlayOneShot(ogg, 1.0f, 1.0f);
    // With -1 SDL_mixer counts the channels in use. Three means that the second play of the same
    // clip took a channel of its own instead of restarting the first.
    EXPECT_EQ(Mix_Playing(-1), 3);
    Audio::Effects().StopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlSound, ConvertedEffectsStayWithinTheBudgetExceptThoseSounding) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::SdlMixer::Open());
    // A local device, so the budget and the counts concern these clips alone. It is destroyed at
    // the end of the test body, before TearDown closes the mixer.
    engine::SdlAudioDevice device;
    // One second at 44.1 kHz stereo, 16 bits: 176,400 bytes each; room for two.
    device.SetBudget(2 * 176400);
    std::vector<engine::AudioClipPtr> clips;
    for (int i = 0; i < 4; ++i) {
        clips.push_back(std::make_shared<engine::AudioClip>("C" + std::to_string(i),
                                                            std::vector<float>(44100, 0.1f), 1, 44100));
    }
    device.PlayOneShot(clips[0], 1, 1); // keeps sounding for a second
    // C0 and C1 fill the budget of 352,800 bytes. C2 would make it 529,200, so one has to go: C1,
    // since C0 is sounding. C3 then pushes out C2, which leaves C0 and C3.
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(device.ChunkFor(clips[i], 1));
    }
    EXPECT_LE(device.cachedBytes(), 2u * 176400);
    EXPECT_EQ(device.cachedChunks(), 2u) << "the sounding one and the newest";
    EXPECT_EQ(Mix_Playing(-1), 1) << "the sounding effect was not cut";
    ASSERT_TRUE(device.ChunkFor(clips[1], 1)) << "a dropped one converts again";
}

TEST_F(SdlSound, MusicByTrackNameWithPauseResumeAndStop) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::SdlMixer::Open());
    auto& music = Audio::Music();
    music.Play("Cuban_Sandwich", 0.5f, 0.5f);
    music.SetLoop(true);
    music.SetVolume(0.4f);
    Headless::Step(); // starts in the next frame
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Track(), "Cuban_Sandwich");
    // Passing -1 reads the volume without setting it; 0.4 * 128 is 51.2, cut to 51.
    EXPECT_EQ(Mix_VolumeMusic(-1), 51); // 0.4 of 128
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    music.Resume();
    EXPECT_TRUE(music.IsPlaying());
    music.Play("No such track", 0, 0);
    Headless::Step();
    EXPECT_FALSE(music.IsPlaying()) << "a missing track leaves silence, not the old one";
    music.Play("Neck_Pillow", 0, 0);
    Headless::Step();
    EXPECT_TRUE(music.IsPlaying());
    // Unlike Play, Stop needs no frame to take effect, and it clears the track's name too.
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Track(), "");
}

TEST_F(SdlSound, MicrophoneRecordsSixteenKilohertzMonoIntoTheClip) {
    // The disk driver's capture device reads this file.
    std::vector<std::int16_t> spoken(8000);
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        // The values run from -10000 to 9999 and fit 16 bits: sample 0 is -10000, sample 1 is
        // -9963, sample 541 wraps round to -9983. No value comes twice within the 8000, so a lost
        // or shifted sample shows.
        spoken[i] = static_cast<std::int16_t>((static_cast<int>(i) * 37) % 20000 - 10000);
    }
    const auto in = folder / "spoken.raw";
    // The unnamed stream is closed at the end of this statement, so all 16,000 bytes are in the
    // file before the driver reads it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(spoken.data()), static_cast<std::streamsize>(spoken.size() * 2));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder / "played.raw").c_str(), 1);
    engine::SdlMixer::Open();
    auto& mic = Audio::Mic();
    ASSERT_FALSE(mic.Devices().empty());
    const engine::AudioClipPtr clip = mic.Start("", false, 1, 16000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), 16000);
    EXPECT_EQ(clip->Channels(), 1);
    // 8000 samples at 16 kHz take about half a second of real time, well inside the 3 seconds
    // FramesUntil allows.
    ASSERT_TRUE(FramesUntil([&] { return mic.GetPosition("") >= static_cast<int>(spoken.size()); }));
    mic.End("");
    EXPECT_FALSE(mic.IsRecording(""));
    std::vector<float> got(spoken.size());
    ASSERT_TRUE(clip->GetData(got, 0));
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        // 16-bit samples become floats by dividing by 32768, so -10000 reads as about -0.305. The
        // assert stops at the first wrong sample instead of reporting thousands.
        ASSERT_FLOAT_EQ(got[i], spoken[i] / 32768.0f) << "sample " << i;
    }
}

} // namespace
