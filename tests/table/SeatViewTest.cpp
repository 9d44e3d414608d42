// The seat panels on a scene of their own: what the table's seat and the
// directory's user put on them, and their timers and queues on the game clock.

#include "table/TFeeling_Image.h"
#include "table/TTessaro_Player.h"

#include "TableViewFixture.h"
#include "engine/Mp3Tone.h"
#include "support/Frames.h"

#include "engine/HttpClient.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUser.h"
#include "shell/TFit_Text.h"
#include "shell/TFlash_Text.h"
#include "shell/THelper.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

// Puts four seat panels on the fixture's canvas and feeds them hand-made user and seat records.
// Frames are stepped by the tests themselves, so timers run on game time and only the voice
// downloads depend on a real thread.
class SeatViewTest : public TableViewTest {
protected:
    // The base fixture goes first because the panels are added to its canvas. They stand 260
    // apart: x is -400, -140, 120 and 380 for seats 0 to 3.
    void SetUp() override {
        TableViewTest::SetUp();
        for (int seat = 0; seat < 4; ++seat)
            seats[seat] = TTessaro_Player::Add(Canvas(), seat, {-400.0f + 260 * seat, -200});
    }
    // Requests under way are aborted before their server goes down, and the thread is joined
    // before the members are destroyed, since destroying a joinable std::thread ends the process.
    // The thread is joinable only in a test that called Serve_Voices, so the others skip this
    // part.
    void TearDown() override {
        engine::HttpClient::AbortAll();
        if (thread.joinable()) {
            server.stop();
            thread.join();
        }
        TableViewTest::TearDown();
    }

    // The directory's side of a person. The picture number is fixed at 3, which the first test
    // expects to find on the panel again.
    static TUser Person(int id, const char* name, int sex, int chip) {
        TUser user(id);
        user.NickName = name;
        user.Sex = sex;
        user.Image_No = 3;
        user.Chip = chip;
        return user;
    }
    // The table's side of a seat. Id 0 stands for a computer player, whose picture then comes from
    // the avatar number.
    static TCmd_Player Seat(int id, int chip, int avatar = 0) {
        TCmd_Player player;
        player.Id = id;
        player.Chip = chip;
        player.AvatarNo = avatar;
        return player;
    }
    static bool Shown(const engine::Component* part) { return part->gameObject()->activeSelf(); }

    // A loopback server of one-second MP3 messages ("/voice/NAME.mp3"; "/voice/missing.mp3" is a 404).
    std::string Serve_Voices() {
        const auto second = Mp3Tone(16000);
        std::string one(second.begin(), second.end());
        // The handler runs on the server's thread after this method has returned, so it holds its
        // own copy of the sound bytes. Each request is counted, the 404s too.
        server.Get(R"(/voice/(\w+)\.mp3)", [this, one](const httplib::Request& req, httplib::Response& res) {
            ++calls;
            if (req.matches[1] == "missing")
                res.status = 404;
            else
                res.set_content(one, "audio/mpeg");
        });
        // Binding to any free port comes before the thread starts, so the port number is known
        // here and test runs side by side do not fight over a fixed one.
        const int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The address is handed out only once the server loop runs, so TearDown has a running loop
        // to stop and its join can return.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return "http://127.0.0.1:" + std::to_string(port) + "/voice/";
    }

    TTessaro_Player* seats[4] = {};
    httplib::Server server;
    std::thread thread;
    // Written by the server's thread and read by the test's, hence atomic.
    std::atomic<int> calls{0};
};

TEST_F(SeatViewTest, APersonAndAComputerAsTheTableAndTheDirectorySayThem) {
    for (TTessaro_Player* seat : seats)
        EXPECT_FALSE(Shown(seat->Speaker_Image) || Shown(seat->Selected_Image) || Shown(seat->TenPa_Image) ||
                     Shown(seat->Chat_Group));

    // The directory says 999 chips and the table 1234567, so the text "1.23M" can only have come
    // from the table.
    const TUser user = Person(12, "阿龍", 1, 999);
    TCmd_Player player = Seat(12, 1234567);
    player.Score = -300;
    player.TenPa = true;
    // The third argument makes the seat the banker and the fourth is the length of the run, shown
    // as "+2". The run is shown for a banker alone, and only above zero.
    seats[0]->Update(&user, player, true, 2, true);
    Headless::Step();
    EXPECT_TRUE(Shown(seats[0]));
    EXPECT_EQ(seats[0]->UId, 12);
    EXPECT_FALSE(seats[0]->Computer);
    EXPECT_EQ(seats[0]->NickName_Text->text, "阿龍");
    EXPECT_EQ(seats[0]->Chip_Text->text, "1.23M") << "the table's chips win over the directory's";
    EXPECT_EQ(seats[0]->Score, -300);
    EXPECT_TRUE(Shown(seats[0]->Banker_Image));
    EXPECT_TRUE(Shown(seats[0]->Banker_Text));
    EXPECT_EQ(seats[0]->Banker_Text->text, "+2");
    EXPECT_TRUE(Shown(seats[0]->TenPa_Image));
    EXPECT_EQ(seats[0]->Self_Image->color, engine::Color::Blue());
    EXPECT_EQ(seats[0]->ProFile_Image->Sex(), 1);
    EXPECT_EQ(seats[0]->ProFile_Image->Image_No(), 3);

    // A banker without a run shows only the mark; the next seat update clears the ready mark.
    player.TenPa = false;
    seats[0]->Update(&user, player, true, 0, true);
    EXPECT_TRUE(Shown(seats[0]->Banker_Image));
    EXPECT_FALSE(Shown(seats[0]->Banker_Text));
    EXPECT_FALSE(Shown(seats[0]->TenPa_Image));

    // What an avatar number must turn into: the sex, which also picks blue (1) or red (0), and the
    // picture number.
    struct Case {
        int avatar, sex, image_no;
    };
    // Avatar 9 ends up with the same face as avatar 0, sex 1 and picture 0, so a number outside
    // the known ones still gives a usable panel.
    for (const Case c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{5, 0, 5}, Case{0, 1, 0}, Case{9, 1, 0}}) {
        // No user record means a computer seat. The run of 3 is passed on purpose: without the
        // banker flag neither the mark nor the number may appear.
        seats[1]->Update(nullptr, Seat(0, 5000, c.avatar), false, 3, true);
        Headless::Step();
        EXPECT_TRUE(seats[1]->Computer);
        EXPECT_EQ(seats[1]->UId, 0);
        EXPECT_EQ(seats[1]->NickName_Text->text, "電腦");
        EXPECT_EQ(seats[1]->Chip_Text->text, "5K");
        EXPECT_EQ(seats[1]->ProFile_Image->Sex(), c.sex) << c.avatar;
        EXPECT_EQ(seats[1]->ProFile_Image->Image_No(), c.image_no) << c.avatar;
        EXPECT_EQ(seats[1]->Self_Image->color, c.sex ? engine::Color::Blue() : engine::Color::Red());
        EXPECT_FALSE(Shown(seats[1]->Banker_Image));
        EXPECT_FALSE(Shown(seats[1]->Banker_Text));
    }

    // A guest who never chose a name (the server sends none, or an empty one) is a guest with a short id.
    for (const TString& none : {TString{}, TString{""}}) {
        // The short id is the last four digits with their zeros kept: 1000042 gives "0042", not
        // "42".
        TUser guest = Person(1000042, "", 0, 10000);
        guest.NickName = none;
        seats[2]->Update(&guest, Seat(1000042, 10000), false, 0, true);
        EXPECT_EQ(seats[2]->NickName_Text->text, "訪客0042");
    }

    seats[0]->Hiden();
    EXPECT_FALSE(Shown(seats[0]));
}

TEST_F(SeatViewTest, LookupsByUserNeverPickAComputerSeat) {
    const TUser user = Person(7, "小美", 0, 100);
    // Two computer seats share id 0, so a lookup by 0 would have to pick one of them at random; it
    // must answer null instead.
    seats[0]->Update(nullptr, Seat(0, 100, 1), false, 0, true);
    seats[1]->Update(nullptr, Seat(0, 100, 2), false, 0, true);
    seats[2]->Update(&user, Seat(7, 100), false, 0, true);
    EXPECT_EQ(TTessaro_Player::Seat_Of_User(7), seats[2]);
    EXPECT_EQ(TTessaro_Player::Seat_Of_User(0), nullptr) << "every computer seat carries id 0";
    EXPECT_EQ(TTessaro_Player::Seat_Of_User(-1), nullptr);
    EXPECT_EQ(TTessaro_Player::Seat_Of_User(8), nullptr);
    // Hiding the panel is enough to take its user out of the lookup, without another Update.
    seats[2]->Hiden();
    EXPECT_EQ(TTessaro_Player::Seat_Of_User(7), nullptr) << "a hidden seat shows nobody";
}

TEST_F(SeatViewTest, NamesAreDrawnAsPlainTextInsideTheirBox) {
    // The width is read before any name is set, and every name below is measured against it.
    const float box = seats[0]->NickName_Text->rectTransform()->sizeDelta.x;
    // The flag says whether the name is too long even after shrinking and must end in an ellipsis.
    struct Case {
        const char* name;
        bool cut;
    };
    for (const Case c : {Case{"<b>Al</b>", false}, Case{"志明", false},
                         Case{"一二三四五六七八九十一二三四五六七八九十", true},
                         Case{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true}}) {
        const TUser user = Person(5, c.name, 1, 10);
        seats[0]->Update(&user, Seat(5, 10), false, 0, true);
        const engine::Text& label = *seats[0]->NickName_Text;
        // With rich text off, the tags in "<b>Al</b>" are drawn as typed instead of turning the
        // name bold.
        EXPECT_FALSE(label.richText) << c.name;
        // Measured at the label's current font size, because a long name may have made the font
        // smaller.
        EXPECT_LE(TFit_Text::Width(label.text, label.fontSize), box) << c.name;
        EXPECT_EQ(label.text.ends_with("…"), c.cut) << c.name;
        if (!c.cut) {
            EXPECT_EQ(label.text, c.name);
        }
    }
    // A short name after a long one gets the label's full size back.
    const TUser user = Person(5, "Al", 1, 10);
    seats[0]->Update(&user, Seat(5, 10), false, 0, true);
    EXPECT_EQ(seats[0]->NickName_Text->fontSize, TTessaro_Player::kName_Font);
    // A cut never splits a character.
    const TFit_Text::Fitted cut = TFit_Text::Fit("ab一二三四五六七八", 60, 20);
    // Each of these Chinese characters takes three bytes in UTF-8, so a cut by bytes could leave a
    // broken one. The result keeps "ab", two whole characters and the ellipsis.
    EXPECT_EQ(cut.text, "ab一二…");
}

TEST_F(SeatViewTest, TheScoreFlashesInItsColourForFiveSeconds) {
    // A change of zero is not worth a flash, so the text stays hidden.
    seats[0]->Display_Add_Score(0);
    Headless::Step();
    EXPECT_FALSE(Shown(seats[0]->Add_Score_Text));
    struct Case {
        int score;
        const char* text;
        engine::Color ink;
    };
    for (const Case c :
         {Case{1200, "+1200", engine::Color::Yellow()}, Case{-450, "-450", engine::Color::Red()}}) {
        seats[0]->Display_Add_Score(c.score);
        Headless::Step();
        auto* text = seats[0]->Add_Score_Text->GetComponent<engine::Text>();
        EXPECT_TRUE(Shown(text));
        EXPECT_EQ(text->text, c.text);
        // The flash may change the transparency, so alpha is set to 1 on the copy and only the ink
        // is compared.
        EXPECT_EQ(engine::Color(text->color.r, text->color.g, text->color.b, 1), c.ink);
        // The two runs bracket the five seconds: still shown just after 4.9, gone just after 5.1.
        // The second case therefore starts from a hidden text again.
        Headless::RunFor(4.9);
        EXPECT_TRUE(Shown(text));
        Headless::RunFor(0.2);
        EXPECT_FALSE(Shown(text));
    }
}

TEST_F(SeatViewTest, TheSelectionFrameDipsAndClimbsEverySevenTenths) {
    seats[0]->Selected(true);
    EXPECT_TRUE(seats[0]->Selected());
    // The start values lie at the opposite ends, so the first sample replaces both of them.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 42; ++i) { // 0.7 s
        Headless::Step();
        lowest = std::min(lowest, seats[0]->Selected_Image->color.a);
        highest = std::max(highest, seats[0]->Selected_Image->color.a);
    }
    // Samples are taken once a frame and may miss the exact bottom of the dip, hence the
    // tolerance. The top is reached exactly.
    EXPECT_NEAR(lowest, 0.275f, 0.03f);
    EXPECT_EQ(highest, 1.0f);
    seats[0]->Selected(false);
    EXPECT_FALSE(Shown(seats[0]->Selected_Image));
}

TEST_F(SeatViewTest, ChatLinesShowTenSecondsEachBlinkingFirstAndFadingLast) {
    const TUser user = Person(3, "志明", 1, 10);
    seats[0]->Update(&user, Seat(3, 10), false, 0, true);
    // Both lines are queued before a frame runs. The first is shown by the next step and the
    // second has to wait its turn.
    seats[0]->Display_Chat("<b>first</b>");
    seats[0]->Display_Chat("second");
    Headless::Step();
    EXPECT_TRUE(Shown(seats[0]->Chat_Group));
    EXPECT_EQ(seats[0]->Chat_Text->text, "<b>first</b>");
    EXPECT_FALSE(seats[0]->Chat_Text->richText);
    EXPECT_EQ(seats[0]->Chat_Group->color, engine::Color(0, 0, 0, 0.5f));
    // The first second blinks: 0.3 s on, 0.2 s off.
    int off = 0;
    for (int i = 0; i < 60; ++i) {
        Headless::Step();
        off += !seats[0]->Chat_Text->enabled();
    }
    // Off for 0.2 s of every 0.5 s is 40 percent, so 24 of the 60 frames. Three frames either way
    // cover the edges of the blinks.
    EXPECT_NEAR(off, 24, 3);
    // One frame, then 60, then 8.6 s make about 9.62 s since the line appeared, which is inside
    // its last half second.
    Headless::RunFor(8.6);
    EXPECT_TRUE(seats[0]->Chat_Text->enabled());
    EXPECT_LT(seats[0]->Chat_Text->color.a, 0.5f) << "the last half second fades";
    EXPECT_LT(seats[0]->Chat_Group->color.a, 0.5f);
    // Now about 10.02 s have passed, so the first line has run out and the second has replaced it.
    // Another 10.1 s take the second past its end too.
    Headless::RunFor(0.4);
    EXPECT_EQ(seats[0]->Chat_Text->text, "second");
    Headless::RunFor(10.1);
    EXPECT_FALSE(Shown(seats[0]->Chat_Group));
    EXPECT_EQ(seats[0]->Chat_Text_Time(), 0.0f);
}

TEST_F(SeatViewTest, FloodsKeepTheNewestEightAndANewPersonStartsClean) {
    const TUser user = Person(3, "志明", 1, 10);
    seats[0]->Update(&user, Seat(3, 10), false, 0, true);
    // No frame runs during the flood, so nothing leaves the queues before they are counted. The
    // emote number is taken modulo 20 to stay within 0 to 19, the numbers that exist.
    for (int i = 0; i < 500; ++i) {
        seats[0]->Display_Chat("line " + std::to_string(i));
        seats[0]->Display_Feeling(i % 20);
    }
    EXPECT_EQ(seats[0]->Chat_Queued(), 8u);
    EXPECT_EQ(seats[0]->Feeling_Queued(), 8u);
    Headless::Step();
    EXPECT_EQ(seats[0]->Chat_Text->text, "line 492");

    const TUser other = Person(4, "小美", 0, 10);
    // The user id changes from 3 to 4, which must empty both queues; otherwise the newcomer would
    // seem to say the last person's words.
    seats[0]->Update(&other, Seat(4, 10), false, 0, true);
    EXPECT_EQ(seats[0]->Chat_Queued(), 0u);
    EXPECT_EQ(seats[0]->Feeling_Queued(), 0u);
}

TEST_F(SeatViewTest, EmotesPlayOneAfterAnotherInWholeLoopsOfAtLeastFiveSeconds) {
    // One below the range, one just past it and one huge number: none may reach the queue.
    for (int bad : {-1, 20, 1 << 30})
        seats[0]->Display_Feeling(bad);
    EXPECT_EQ(seats[0]->Feeling_Queued(), 0u);
    EXPECT_TRUE(log.Contains("Feeling: no emote 20"));

    seats[0]->Display_Feeling(3);
    seats[0]->Display_Feeling(4);
    Headless::Step();
    TFeeling_Image* emote = seats[0]->Feeling_Image;
    ASSERT_TRUE(emote->Playing());
    ASSERT_GT(emote->Frame_Count(), 0u);
    EXPECT_EQ(seats[0]->Feeling_Queued(), 1u);
    ASSERT_FALSE(sounds->Plays().empty());
    const double loop = 0.05 * static_cast<double>(emote->Frame_Count());
    // Whole loops that together last at least five seconds: 30 frames would make a loop of 1.5 s,
    // 5 / 1.5 rounds up to 4, so 6 s. The tiny subtraction keeps a rounding error from adding a
    // loop when the division comes out even, as with 20 frames.
    const double expected = std::ceil(5.0 / loop - 1e-6) * loop;
    double shown = 0;
    // The limit of ten seconds ends the loop if the emote never stops, and the check below then
    // fails instead of the test hanging.
    while (emote->Playing() && shown < 10) {
        Headless::Step();
        shown += Headless::kFrame;
    }
    EXPECT_NEAR(shown, expected, 0.05);
    Headless::Step();
    EXPECT_TRUE(emote->Playing()) << "the queued emote follows";
    EXPECT_EQ(seats[0]->Feeling_Queued(), 0u);
}

TEST_F(SeatViewTest, VoicesPlayInTurnWithTheSpeakerAndMutedUsersAreDropped) {
    const std::string base = Serve_Voices();
    const TUser user = Person(21, "阿龍", 1, 10);
    seats[0]->Update(&user, Seat(21, 10), false, 0, true);
    // Only a message that is an http address from end to end is queued. Rejected here are an empty
    // text, words before the address, another scheme and words after it.
    for (const std::string& bad :
         std::vector<std::string>{"", "see " + base + "a.mp3", "ftp://h/a.mp3", base + "a.mp3 x"})
        seats[0]->Play_Voice(bad);
    EXPECT_EQ(seats[0]->Voice_Queued(), 0u);

    // The failing message stands at the front, so it also shows that one bad download does not
    // block those behind it.
    seats[0]->Play_Voice(base + "missing.mp3");
    seats[0]->Play_Voice(base + "a.mp3");
    seats[0]->Play_Voice(base + "b.mp3");
    ASSERT_TRUE(test_support::Frames_Until([&] { return seats[0]->Play_Voice_Time() > 0; }));
    ASSERT_EQ(sounds->Plays().size(), 1u) << "a message that keeps failing is given up";
    EXPECT_EQ(sounds->Plays()[0].clip, base + "a.mp3");
    // Eleven requests for the missing file plus one for the first good one. The second good one
    // has not been asked for yet, so messages are fetched in turn and not ahead.
    EXPECT_EQ(calls.load(), 12) << "eleven attempts for the missing one, then the next";
    EXPECT_TRUE(Shown(seats[0]->Speaker_Image));
    std::vector<engine::Sprite*> frames;
    while (seats[0]->Play_Voice_Time() > 0) {
        Headless::Step();
        // A sprite is noted only when it differs from the last one noted, so the list holds the
        // order of changes and not one entry for each frame.
        if (Shown(seats[0]->Speaker_Image) &&
            (frames.empty() || frames.back() != seats[0]->Speaker_Image->sprite.get()))
            frames.push_back(seats[0]->Speaker_Image->sprite.get());
    }
    ASSERT_EQ(seats[0]->Speaker_List.size(), 3u);
    // Sprites 2, 1, 0 a third of a second each to the clip's end.
    ASSERT_GE(frames.size(), 3u);
    // Only the last three changes are compared, as the icon may have gone through more of them
    // before.
    const std::vector<engine::Sprite*> last(frames.end() - 3, frames.end());
    EXPECT_EQ(last,
              (std::vector<engine::Sprite*>{seats[0]->Speaker_List[2].get(), seats[0]->Speaker_List[1].get(),
                                            seats[0]->Speaker_List[0].get()}));
    EXPECT_FALSE(Shown(seats[0]->Speaker_Image));
    ASSERT_TRUE(test_support::Frames_Until([&] { return sounds->Plays().size() == 2; }));

    // Muted: what plays goes on, what arrives is dropped, the icon shows the muted mark.
    TClient::Instance().Set_User_Voice_Disabled_Flag(21, true);
    seats[0]->Play_Voice(base + "c.mp3");
    EXPECT_EQ(seats[0]->Voice_Queued(), 0u);
    ASSERT_TRUE(test_support::Frames_Until([&] { return !seats[0]->Play_Voice_Flag(); }));
    seats[0]->Update_Voice_Flag();
    EXPECT_TRUE(Shown(seats[0]->Speaker_Image));
    EXPECT_EQ(seats[0]->Speaker_Image->sprite, seats[0]->Sperker_Diabled_Sprite);
    // The flag sits in the shared client instance and not in the panel, so it is taken back once
    // the test is done with it.
    TClient::Instance().Set_User_Voice_Disabled_Flag(21, false);
}

} // namespace
