// The lobby's voice card against a loopback server of MP3 messages.

#include "voice/TUser_Chat_Voice_Panel.h"

#include "engine/Mp3Tone.h"
#include "support/LogCapture.h"

#include "engine/AudioListener.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "shell/THelper.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

using engine::headless::Headless;
using State = TUser_Chat_Voice_Panel::TGameState;

// The HTTP server runs on its own thread while the panel, its requests and the checks advance on
// the test's thread, frame by frame.
class VoicePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto second = Mp3Tone(16000);
        std::string one(second.begin(), second.end()), eleven;
        for (int i = 0; i < 11; ++i)
            eleven += one; // MPEG frames follow one another: eleven seconds
        // One request per connection: no idle kept-alive connection is left to delay stop() at the
        // end of a test.
        server.set_keep_alive_max_count(1);
        // The two bodies are captured by copy because the handler outlives SetUp, whose locals
        // they are.
        server.Get(R"(/voice/(\w+)\.mp3)",
                   [this, one, eleven](const httplib::Request& req, httplib::Response& res) {
                       ++calls;
                       res.set_content(req.matches[1] == "long" ? eleven : one, "audio/mpeg");
                   });
        // The port is bound before the thread starts, so its number is known here and Url() can
        // use it at once.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a short test could reach stop() before the server had begun to listen.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        Headless::Reset();
        THelper::Reset_Sound_State();
        sounds = &engine::HeadlessAudioDevice::Install();
        engine::SceneManager::Active().Canvas()->AddComponent<engine::AudioListener>();
        TUser_Chat_Voice_Panel::Register_Template();
        panel = TUser_Chat_Voice_Panel::Instance();
    }
    // The scene and its transfers end before the server does. stop() has to come before join(),
    // which would otherwise wait for ever on the listening loop.
    void TearDown() override {
        Headless::Reset();
        engine::HttpClient::AbortAll();
        server.stop();
        thread.join();
    }

    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/voice/" + name + ".mp3";
    }
    // The values follow from the id, so the card can be checked against them: id 1 has 1500 chips,
    // shown as "1.5K".
    static TUser Speaker(int id, const char* name) {
        TUser u(id);
        u.NickName = name;
        u.Chip = 1500 * id;
        u.Sex = id % 2;
        return u;
    }
    // Frames with a little real time for the transfers.
    bool Until(const std::function<bool()>& done, double seconds = 20) {
        return Headless::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return done();
            },
            seconds);
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the handler raises it on a server thread while the test reads it on its own.
    std::atomic<int> calls{0};
    engine::HeadlessAudioDevice* sounds = nullptr;
    TUser_Chat_Voice_Panel* panel = nullptr;
    test_support::LogCapture log;
};

TEST_F(VoicePanelTest, MessagesPlayInArrivalOrderEachWithItsSlideInAndOut) {
    EXPECT_EQ(panel->GameState(), State::Disabled);
    EXPECT_FALSE(TUser_Chat_Voice_Panel::Is_Active());
    panel->Show(Speaker(1, "阿龍"), Url("a"));
    panel->Show(Speaker(2, "小美"), Url("b"));

    // DisplayIn is entered after the download has been decoded, so reaching it also shows that the
    // first address was fetched.
    ASSERT_TRUE(Until([&] { return panel->GameState() == State::DisplayIn; }));
    EXPECT_EQ(panel->NickName_Text->text, "阿龍");
    EXPECT_EQ(panel->Chip_Text->text, "1.5K");
    // The card slides from above the screen down to its place in 0.5 s.
    const float start = panel->Self_RectTransform->anchoredPosition.y;
    EXPECT_GT(start, 300.0f);
    ASSERT_TRUE(Until([&] { return panel->GameState() == State::PlayVoice; }));
    EXPECT_NEAR(panel->Self_RectTransform->anchoredPosition.y, 240.0f, 0.01f);
    ASSERT_EQ(sounds->Plays().size(), 1u);
    EXPECT_EQ(sounds->Plays()[0].clip, Url("a"));

    // A third arrives while the first plays: it waits its turn, and the card
    // of the one playing stays where it is.
    panel->Show(Speaker(3, "志明"), Url("c"));
    Headless::Step();
    EXPECT_NEAR(panel->Self_RectTransform->anchoredPosition.y, 240.0f, 0.01f);
    // The message being played has already left the queue; the two counted are b and c.
    EXPECT_EQ(panel->Queued(), 2u);

    ASSERT_TRUE(Until([&] { return panel->GameState() == State::Disabled; }));
    ASSERT_EQ(sounds->Plays().size(), 3u);
    EXPECT_EQ(sounds->Plays()[1].clip, Url("b"));
    EXPECT_EQ(sounds->Plays()[2].clip, Url("c"));
    EXPECT_FALSE(TUser_Chat_Voice_Panel::Is_Active()) << "an empty queue hides the card";
}

TEST_F(VoicePanelTest, ThePlayTakesTheClipsLengthWithTheSpeakerTurningEveryThreeTenths) {
    panel->Show(Speaker(1, "阿龍"), Url("a"));
    ASSERT_TRUE(Until([&] { return panel->GameState() == State::PlayVoice; }));
    ASSERT_EQ(panel->Speaker_List.size(), 3u);
    EXPECT_EQ(panel->Speaker_Index(), 1) << "the first turn is on the state's first frame";
    std::vector<int> frames;
    double played = 0;
    // The limit of 3 s ends the loop even if the panel never leaves PlayVoice.
    while (panel->GameState() == State::PlayVoice && played < 3) {
        Headless::Step();
        played += Headless::kFrame;
        // An index is noted when it changes, which reduces some sixty frames to the order of the
        // pictures.
        if (frames.empty() || frames.back() != panel->Speaker_Index())
            frames.push_back(panel->Speaker_Index());
    }
    EXPECT_NEAR(played, 1.0, 0.15); // one second of sound (and the encoder's padding)
    // Turns fall at about 0, 0.3, 0.6 and 0.9 s, giving 1, 2, 0, 1; a fifth would come after the
    // sound has ended.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(VoicePanelTest, OnlyWholeAddressesShortMessagesAndTheEightNewestArePlayed) {
    // Refused in turn: no text, words before the address, another scheme, words after it, and a
    // port of six digits.
    for (const char* bad : {"", "see http://127.0.0.1/voice/a.mp3", "ftp://host/a.mp3",
                            "http://127.0.0.1/a.mp3 rm", "http://h:123456/a.mp3"})
        panel->Show(Speaker(1, "x"), bad);
    EXPECT_EQ(panel->Queued(), 0u);
    EXPECT_FALSE(TUser_Chat_Voice_Panel::Is_Active());
    EXPECT_TRUE(TUser_Chat_Voice_Panel::Is_Voice_Url("https://game.example:19501/voice/ab12.mp3"));

    // Eleven seconds of sound are refused; of ten more, the oldest two go.
    panel->Show(Speaker(1, "x"), Url("long"));
    // The state alone would not do: just after Show the panel is still Disabled until its next
    // Update, so the count of requests shows that the download really took place.
    ASSERT_TRUE(Until([&] { return calls == 1 && panel->GameState() != State::CheckVoice; }));
    EXPECT_TRUE(sounds->Plays().empty());
    EXPECT_TRUE(log.Contains("Voice: too long, dropped " + Url("long")));

    // No frame runs between these calls, so nothing is taken from the queue meanwhile. The ninth
    // arrival pushes out m0 and the tenth m1.
    for (int i = 0; i < 10; ++i)
        panel->Show(Speaker(i, "x"), Url("m" + std::to_string(i)));
    EXPECT_EQ(panel->Queued(), 8u);
    // Each message needs about 2 s (0.5 in, 1 of sound, 0.5 out), so eight take some 16 s plus the
    // downloads, more than Until's usual limit comfortably covers.
    ASSERT_TRUE(
        Until([&] { return sounds->Plays().size() == 8 && panel->GameState() == State::Disabled; }, 60));
    // One more second would reveal a ninth play.
    Headless::RunFor(1);
    ASSERT_EQ(sounds->Plays().size(), 8u);
    EXPECT_EQ(sounds->Plays().front().clip, Url("m2"));
    EXPECT_EQ(sounds->Plays().back().clip, Url("m9"));
}

} // namespace
