/*
 * Checks how the stored sound settings reach the audio backends. The tests change settings and
 * start effects or music through THelper, then compare with what the recording devices from the
 * fixture received. Effects also need a listener in the scene, so the last test changes scenes to
 * see where the sound's source ends up.
 */
#include "ShellFixture.h"

#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"

using engine::PlayerPrefs;

TEST_F(ShellTest, FirstStartStoresTheSoundDefaults) {
    EXPECT_FALSE(PlayerPrefs::HasKey("Music_Flag"));
    EXPECT_TRUE(THelper::Music_Flag());
    EXPECT_FLOAT_EQ(THelper::Music_Silder_Volume(), 1.0f);
    EXPECT_TRUE(THelper::Sound_Flag());
    EXPECT_FLOAT_EQ(THelper::Sound_Silder_Volume(), 1.0f);
    // Written and saved: a second run reads them from the file.
    PlayerPrefs::Open(folder / "prefs");
    // The fallback of -1 differs from every expected value, so a key that was never written fails
    // here instead of passing by its default.
    EXPECT_EQ(PlayerPrefs::GetInt("Music_Flag", -1), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music_Volume", -1), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound_Flag", -1), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Sound_Volume", -1), 1.0f);

    THelper::Music_Flag(false);
    THelper::Sound_Silder_Volume(0.3f);
    PlayerPrefs::Open(folder / "prefs");
    EXPECT_EQ(PlayerPrefs::GetInt("Music_Flag", -1), 0);
    // The volume in effect joins switch and slider: music is off, so it is 0 although its slider
    // was left at 1, while sound is on and gives its slider's 0.3.
    EXPECT_FLOAT_EQ(THelper::Music_Volume(), 0.0f);
    EXPECT_FLOAT_EQ(THelper::Sound_Volume(), 0.3f);
}

TEST_F(ShellTest, EffectsFollowTheSoundSettings) {
    auto clip = engine::AudioClip::Create("Click", 10, 1, 16000);
    THelper::Sound_Silder_Volume(0.5f);
    auto* player = THelper::PlaySound(clip);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(sounds->Plays().size(), 1u);
    EXPECT_EQ(sounds->Plays()[0].clip, "Click");
    EXPECT_FLOAT_EQ(sounds->Plays()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(sounds->Plays()[0].pitch, 1.0f);
    // A listener was made once and is reused.
    EXPECT_EQ(Canvas()->GetComponents<engine::AudioListener>().size(), 1u);
    THelper::PlaySound(clip, 0.8f, 1.5f);
    EXPECT_EQ(Canvas()->GetComponents<engine::AudioListener>().size(), 1u);
    EXPECT_FLOAT_EQ(sounds->Plays()[1].pitch, 1.5f);

    // Off, or too quiet to hear: nothing plays.
    THelper::Sound_Flag(false);
    EXPECT_EQ(THelper::PlaySound(clip), nullptr);
    EXPECT_EQ(THelper::PlaySound(clip, 0.01f, 1), nullptr);
    EXPECT_EQ(THelper::PlaySound(nullptr, 1, 1), nullptr);
    // Still the two plays from above: a refused call returns null and leaves no record.
    EXPECT_EQ(sounds->Plays().size(), 2u);

    // The global factor scales every effect.
    THelper::soundVolume(0.5f);
    // The switch is still off, yet this plays, so a call with its own volume does not ask the
    // switch. The result is 0.8 × 0.5 = 0.4; with the slider's 0.5 applied as well it would be
    // 0.2.
    THelper::PlaySound(clip, 0.8f, 1);
    EXPECT_FLOAT_EQ(sounds->Plays().back().volume, 0.4f);
}

TEST_F(ShellTest, MusicFollowsTheSwitchAndWaitsWhilePaused) {
    THelper::Music_Silder_Volume(0.6f);
    // The player ends up at the slider's 0.6, not at either number passed here.
    THelper::PlayMusic("Title", 0.5f, 1.0f, true);
    EXPECT_EQ(music->Track(), "Title");
    EXPECT_FLOAT_EQ(music->Volume(), 0.6f);
    EXPECT_TRUE(music->Loop());
    EXPECT_TRUE(THelper::isPlayMusic());

    THelper::PauseMusic(); // recording a voice message
    EXPECT_FALSE(THelper::isPlayMusic());
    // While paused, a request for another track leaves the current one in place; the same call
    // works once the music is unpaused.
    THelper::PlayMusic("Tessaro", 0, 0, false);
    EXPECT_EQ(music->Track(), "Title");
    THelper::UnpauseMusic();
    EXPECT_TRUE(THelper::isPlayMusic());
    THelper::PlayMusic("Tessaro", 0, 0, false);
    EXPECT_EQ(music->Track(), "Tessaro");
    music->Finish();
    EXPECT_FALSE(THelper::isPlayMusic()); // a non-looping track ran out

    THelper::StopMusic();
    THelper::Music_Flag(false);
    THelper::PlayMusic("Title", 0, 0, true);
    EXPECT_EQ(music->Track(), "");
}

TEST_F(ShellTest, AListenerGoneWithItsSceneIsReplacedOnTheNextEffect) {
    auto clip = engine::AudioClip::Create("Click", 10, 1, 16000);
    // A scene with its own listener: effects play through it.
    engine::SceneManager::Register("WithCamera", [](engine::GameObject& canvas) {
        engine::GameObject::Create("Main Camera", &canvas)->AddComponent<engine::AudioListener>();
    });
    engine::SceneManager::LoadScene("WithCamera");
    H::Step();
    auto* first = THelper::PlaySound(clip);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Main Camera");

    engine::SceneManager::Register("Bare", [](engine::GameObject&) {});
    engine::SceneManager::LoadScene("Bare");
    H::Step();
    auto* second = THelper::PlaySound(clip);
    ASSERT_NE(second, nullptr);
    // The bare scene has no listener, so the effect's source sits on the canvas instead of the
    // camera that went with the old scene.
    EXPECT_EQ(second->gameObject(), Canvas());
    EXPECT_EQ(sounds->Plays().size(), 2u);
}
