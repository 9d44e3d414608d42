// The talk button and the recording window in a headless scene, against the
// real development server: hold to talk, let go to send.

#include "voice/TSaveWave.h"
#include "voice/TVoice_Button.h"
#include "voice/TVoice_Window.h"

#include "SignedInFixture.h"
#include "support/LogCapture.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/HeadlessMicrophone.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "session/TClient_Cmds.h"
#include "shell/THelper.h"

#include <cmath>
#include <set>

namespace {

using server::test::SignedInFixture;

// The scene holds one talk button, with a headless microphone and music player that the tests
// steer and inspect. SetUp does not sign in: a test that needs messages to reach the server calls
// SignIn itself.
class VoiceButtonTest : public SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        mic = &engine::HeadlessMicrophone::Install();
        music = &engine::HeadlessMusicPlayer::Install();
        THelper::Reset_Sound_State();
        TVoice_Window::Register_Template();
        engine::SceneManager::Register("VoiceTest", [](engine::GameObject& canvas) {
            TVoice_Button::Add(canvas, "TVoice_Button", {500, -250});
        });
        engine::SceneManager::LoadScene("VoiceTest");
        Headless::Step();
        button =
            engine::SceneManager::Active().Canvas()->Find("TVoice_Button")->GetComponent<TVoice_Button>();
        // Music is already running when a test begins, so music->Paused() can show whether a
        // recording holds it.
        THelper::PlayMusic("Cuban_Sandwich", 0, 0, true);
    }

    // Frames of 1/60 s during which the microphone hears what it was given.
    void Talk(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just below a whole
        // number loses none: 1.2 s gives 72 frames. The scene, the microphone and the client then
        // move forward together in each round.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Headless::Step();
            mic->Advance(Headless::kFrame);
            Client().Update();
        }
    }
    // At 16000 samples a second, a step of 0.17 radians is a tone of about 433 Hz. Its peak of 0.4
    // lies far above the 0.025 at which silence is trimmed, so nearly the whole tone survives
    // trimming.
    static std::vector<float> Tone(double seconds) {
        std::vector<float> s(static_cast<std::size_t>(seconds * 16000));
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = 0.4f * std::sin(static_cast<float>(i) * 0.17f);
        return s;
    }
    std::size_t Voices() const {
        std::size_t n = 0;
        for (const auto& e : events)
            n += e.ID == IDs::Event_Chat_Voice;
        return n;
    }

    engine::HeadlessMicrophone* mic = nullptr;
    engine::HeadlessMusicPlayer* music = nullptr;
    TVoice_Button* button = nullptr;
    test_support::LogCapture log;
};

TEST_F(VoiceButtonTest, HoldingRecordsLettingGoSendsAndTheMusicPlaysOn) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_FALSE(button->Hint_Hidden());
    mic->SetInput(Tone(1.0));

    ASSERT_TRUE(Headless::PointerDown("TVoice_Button"));
    Talk(1.2);
    ASSERT_TRUE(TVoice_Window::Is_Active());
    EXPECT_TRUE(music->Paused());
    // The time counts down from the five-second limit: after 1.2 s about 3.8 s remain, and 3.7
    // leaves room for a few frames.
    EXPECT_GT(TVoice_Window::Instance()->Talk_Time(), 3.7f);
    // The first press ends the hint for good.
    EXPECT_TRUE(button->Hint_Hidden());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Chat_Info_Image"), -1);

    // Letting go is followed by single steps because the states come one after another: after the
    // first frame the window is closed and the button locked, and after the second the busy
    // picture is checked.
    ASSERT_TRUE(Headless::PointerUp("TVoice_Button"));
    Headless::Step();
    EXPECT_FALSE(TVoice_Window::Is_Active());
    EXPECT_FALSE(music->Paused());
    EXPECT_FALSE(button->Self_Button->interactable);
    Headless::Step();
    EXPECT_TRUE(button->Voice_Busy_Image->gameObject()->activeSelf());

    // Both conditions are awaited together, since the server's event and the button's release need
    // not fall on the same frame.
    ASSERT_TRUE(Frames_Until([&] { return Voices() == 1 && button->Self_Button->interactable; }));
    EXPECT_FALSE(button->Voice_Busy_Image->gameObject()->activeSelf());
    const auto* voice = Event(IDs::Event_Chat_Voice);
    ASSERT_TRUE(voice->Get<TUser>("User"));
    EXPECT_EQ(voice->Get<TUser>("User")->Id, Client().Binding_UID);

    // A press let go before a single frame was recorded sends nothing (the
    // slot of the message just sent was cleared).
    ASSERT_TRUE(Headless::PointerDown("TVoice_Button"));
    // No Step lies between press and release, so no recorded frame can exist.
    ASSERT_TRUE(Headless::PointerUp("TVoice_Button"));
    Headless::Step();
    ASSERT_TRUE(Frames_Until([&] { return button->Self_Button->interactable; }));
    // These 30 further frames give a message sent by mistake time to come back before the count is
    // checked.
    Talk(0.5);
    EXPECT_EQ(Voices(), 1u);
}

TEST_F(VoiceButtonTest, FiveSecondsEndTheRecordingWhileHeldAndTheWholeOfItIsSent) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // Seven seconds of input and a hold of 5.5 s both exceed the limit, so it is the limit that
    // ends the recording, not a lack of sound or the release.
    mic->SetInput(Tone(7.0));
    ASSERT_TRUE(Headless::PointerDown("TVoice_Button"));
    Talk(5.5);
    EXPECT_FALSE(engine::Audio::Mic().IsRecording(""));
    EXPECT_FALSE(music->Paused()) << "the microphone stopped by itself; the music plays on";
    EXPECT_FLOAT_EQ(TVoice_Window::Instance()->Slider_Bar->value(), 1.0f);
    // The clip is taken before the button is let go, because sending clears the slot it is read
    // from.
    const auto clip = TVoice_Window::Instance()->Recorded_Clip();
    ASSERT_TRUE(clip);

    ASSERT_TRUE(Headless::PointerUp("TVoice_Button"));
    ASSERT_TRUE(Frames_Until([&] { return Voices() == 1; }));
    // The whole 5 s (less the frame before recording starts) are sent.
    const int frames = TSaveWave::TrimSilence(clip, 0.025f)->Frames();
    // Five seconds are 80000 samples, and one frame at 1/60 s is about 267 of them, so some 79700
    // are expected.
    EXPECT_GT(frames, 79000);
    EXPECT_TRUE(log.Contains("Upload_Wave: TempClip (" + std::to_string(frames) + " samples at 16000 Hz)"));
}

TEST_F(VoiceButtonTest, LeavingTheSceneWhileRecordingLetsTheMusicPlayOn) {
    mic->SetInput(Tone(3.0));
    ASSERT_TRUE(Headless::PointerDown("TVoice_Button"));
    Talk(0.5);
    ASSERT_TRUE(music->Paused());
    // The pointer is still down here: the scene goes away without a release, and the music must
    // resume all the same.
    engine::SceneManager::LoadScene("VoiceTest");
    Headless::Step();
    EXPECT_FALSE(music->Paused());
    EXPECT_FALSE(engine::Audio::Mic().IsRecording(""));
}

TEST_F(VoiceButtonTest, WithoutAMicrophoneNothingIsRecordedOrSent) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    mic->SetDevices({});
    ASSERT_TRUE(Headless::PointerDown("TVoice_Button"));
    Talk(0.5);
    EXPECT_TRUE(log.Contains("No Record Device!"));
    EXPECT_FALSE(music->Paused());
    ASSERT_TRUE(Headless::PointerUp("TVoice_Button"));
    ASSERT_TRUE(Frames_Until([&] { return button->Self_Button->interactable; }));
    // The button being usable again does not prove that nothing was sent, so 18 more frames run
    // before the counts are read.
    Talk(0.3);
    EXPECT_EQ(Voices(), 0u);
    EXPECT_EQ(log.Count("Req:TReq_Chat_Voice"), 0u);
}

TEST_F(VoiceButtonTest, TheHintBlinksThenFadesAndStaysAwayOnceUsed) {
    engine::GameObject* hint = button->Chat_Info_Image->gameObject();
    // A set of bool holds at most two values, so a size of 2 means the hint was seen both shown
    // and hidden.
    std::set<bool> seen;
    for (int i = 0; i < 60 * 4; ++i) {
        Headless::Step();
        seen.insert(hint->activeSelf());
    }
    EXPECT_EQ(seen.size(), 2u) << "it blinks during its first 5 s";
    Headless::RunFor(5.6); // now at 9.6 s: steady, fading
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_LT(button->Chat_Info_Image->color.a, 1.0f);
    // This brings the hint to about 10.1 s, by which time the fade has ended and the object is
    // switched off.
    Headless::RunFor(0.5);
    EXPECT_FALSE(hint->activeSelf());

    // Used once: the next scene's button shows no hint at all.
    engine::PlayerPrefs::SetInt("Chat_Info_Image", -1);
    // The preference is written before the load so that the new scene's button finds it. That
    // button is looked up afresh, as the fixture's pointer belongs to the scene just replaced.
    engine::SceneManager::LoadScene("VoiceTest");
    Headless::Step();
    auto* next =
        engine::SceneManager::Active().Canvas()->Find("TVoice_Button")->GetComponent<TVoice_Button>();
    EXPECT_TRUE(next->Hint_Hidden());
    EXPECT_FALSE(next->Chat_Info_Image->gameObject()->activeSelf());
}

} // namespace
