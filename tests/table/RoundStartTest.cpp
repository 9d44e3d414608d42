// The views that frame a round, each on a scene of its own: the round title
// and draw notice, the dice cup, the start-of-game window.

#include "table/TDice.h"
#include "table/TDiceCup.h"
#include "table/TRound_Info_Text.h"
#include "table/TStart_Game_Window.h"
#include "table/TWait_Join_Window.h"

#include "TableViewFixture.h"

#include "engine/Slider.h"
#include "engine/headless/Headless.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TUsers.h"
#include "table/TTessaro_Client.h"

#include <gtest/gtest.h>

namespace {

// Runs the round-framing views on a headless clock: a test builds a view on the canvas, calls its
// show method, steps frames, then reads back texts, colours, active flags and recorded clips. The
// windows take no arguments; they read who is seated from the TUsers and TTessaro_Client
// singletons, so the derived fixture fills those before a window is shown. Because singletons and
// the voice setting outlive a test, the teardown code puts them back. Expected times are written
// as run lengths that fall just before or just after an event.
class RoundStartTest : public TableViewTest {
protected:
    void TearDown() override {
        TClient::Instance().Save_Report_Voice(true);
        TableViewTest::TearDown();
    }
};

// The round counter wraps modulo 16, negatives included: 16 gives the title of 0 and -1 that of
// 15. Round 5 is 4 + 1, the second wind in both places. The clip name is the wrapped number in two
// digits.
TEST_F(RoundStartTest, TheRoundTitleNamesBothWindsAndAnnouncesTheRound) {
    struct Case {
        int round;
        const char* title;
        const char* clip;
    };
    const Case cases[] = {
        {0, "東風東局", "00"},  {5, "南風南局", "05"},  {15, "北風北局", "15"},
        {16, "東風東局", "00"}, {-1, "北風北局", "15"}, // a negative counter from the network still names
                                                        // winds
    };
    TRound_Info_Text* banner = TRound_Info_Text::Add(Canvas(), {0, 0});
    // Sixteen round announcements, 00 to 15, and clip 16 for the draw notice tested at the end.
    ASSERT_EQ(banner->AudioClip_List.size(), 17u);
    for (const Case& c : cases) {
        // Clearing per case leaves Played() with this round's clip alone, so the exact comparison
        // below holds.
        sounds->Clear();
        banner->Show_Start_Round(c.round);
        Headless::Step();
        EXPECT_EQ(banner->Round_Text->text, c.title) << c.round;
        EXPECT_EQ(Played(), std::vector<std::string>{c.clip}) << c.round;
    }
    // The title fades in over half a second and out again.
    banner->Show_Start_Round(2);
    Headless::Step();
    EXPECT_LT(banner->Round_Text->color.a, 0.1f);
    Headless::RunFor(0.5);
    EXPECT_EQ(banner->Round_Text->color.a, 1.0f);
    EXPECT_EQ(banner->Self_Image->color.a, 1.0f);
    banner->Hide(true);
    // Halfway through the half-second fade-out, alpha is near 0.5; the tolerance absorbs the frame
    // length.
    Headless::RunFor(0.25);
    EXPECT_NEAR(banner->Round_Text->color.a, 0.5f, 0.05f);
    // 0.25 + 0.3 s is past the half second, and the end of the fade also deactivates the object.
    Headless::RunFor(0.3);
    EXPECT_FALSE(banner->gameObject()->activeSelf());

    // Announcements off: the title shows silently, the draw notice still speaks.
    TClient::Instance().Save_Report_Voice(false);
    // Drops the clip that round 2 left behind while announcements were still on.
    sounds->Clear();
    banner->Show_Start_Round(3);
    Headless::Step();
    EXPECT_TRUE(Played().empty());
    banner->Show_Round_Over();
    Headless::Step();
    EXPECT_EQ(banner->Round_Text->text, "海底流局");
    EXPECT_EQ(Played(), std::vector<std::string>{"16"});
}

// Faces count from 0, so the total is the sum of face + 1. An out-of-range face still counts
// although its die is hidden: {2, 9, 1} gives 3 + 10 + 2 = 15. Running three throws on one cup
// also shows that a finished throw leaves it ready for the next.
TEST_F(RoundStartTest, TheCupThrowsAnnouncesTheTotalAndHidesItself) {
    TDiceCup* cup = TDiceCup::Add(Canvas(), {0, 0});
    EXPECT_EQ(TDiceCup::Instance(), cup);
    EXPECT_FALSE(cup->gameObject()->activeSelf());
    struct Case {
        std::vector<int> dice;
        int total;
        const char* clip;
    };
    for (const Case& c : {Case{{0, 0, 0}, 3, "03"}, Case{{5, 5, 5}, 18, "18"}, Case{{2, 9, 1}, 15, "15"}}) {
        sounds->Clear();
        cup->Show(c.dice);
        EXPECT_TRUE(cup->gameObject()->activeSelf());
        EXPECT_EQ(cup->Dice(), c.total);
        for (int k = 0; k < 3; ++k) // a face outside the sprites hides that die only
            EXPECT_EQ(cup->Die(k)->gameObject()->activeSelf(), c.dice[static_cast<std::size_t>(k)] <= 5);
        // Long enough for both the throw sound and the spoken total, which must come in that
        // order.
        Headless::RunFor(1.15);
        EXPECT_EQ(Played(), (std::vector<std::string>{"ThrowDice", c.clip}));
        EXPECT_EQ(cup->Dice_Num_Text->text, std::to_string(c.total) + " 點");
        // Half a second after the animation's last call the cup and the dice go; the total blinks on.
        Headless::RunFor(0.6);
        EXPECT_FALSE(cup->Cup_Shown());
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(cup->Die(k)->gameObject()->activeSelf());
        EXPECT_GT(cup->Flash_Dice_Num_Text_Time(), 2.0f);
        EXPECT_TRUE(cup->gameObject()->activeSelf());
        bool blinked = false;
        // The total is dark for part of its blink, so one frame could miss it; sixty are sampled
        // and one lit frame is enough.
        for (int frame = 0; frame < 60; ++frame, Headless::Step())
            blinked = blinked || cup->Dice_Num_Text->gameObject()->activeInHierarchy();
        EXPECT_TRUE(blinked) << "the total is seen after the cup has gone";
        // Its 3 s over, the whole goes.
        Headless::RunFor(1.5);
        EXPECT_FALSE(cup->gameObject()->activeSelf());
    }
    // Dice arrays of the wrong size are dropped before they index anything.
    for (const std::vector<int>& bad :
         {std::vector<int>{}, std::vector<int>{1, 2}, std::vector<int>{1, 2, 3, 4}}) {
        // The last good throw ended with the cup hidden, so an inactive cup here means that Show
        // returned before activating it.
        cup->Show(bad);
        EXPECT_FALSE(cup->gameObject()->activeSelf());
    }
    EXPECT_TRUE(log.Contains("Dice: 2 values, not thrown"));
}

// One blink lasts 0.5 s, lit for the first 0.3. With 2.75 s left, 0.25 s have passed and the text
// is lit; with 2.65 s left, 0.35 s have passed and it is dark.
TEST_F(RoundStartTest, TheTotalBlinksThreeTenthsOnTwoOffForThreeSeconds) {
    TDiceCup* cup = TDiceCup::Add(Canvas(), {0, 0});
    cup->gameObject()->SetActive(true); // standing, without the animation's own calls
    struct Case {
        float left;
        bool shown;
    };
    for (const Case c : {Case{2.95f, true}, Case{2.75f, true}, Case{2.65f, false}}) {
        cup->Play_Dice_Voice(); // back to 3 s
        // A single frame of exactly the wanted length, 0.05 s for the first case, avoids adding up
        // rounding from many small frames.
        Headless::Step(3.0f - c.left);
        EXPECT_EQ(cup->Dice_Num_Text->gameObject()->activeSelf(), c.shown) << c.left;
    }
    // Outlasts the 2.65 s that the last case left. The countdown stops at exactly zero, which is
    // why the time is compared without a tolerance.
    Headless::RunFor(3.1);
    EXPECT_FALSE(cup->Dice_Num_Text->gameObject()->activeSelf());
    EXPECT_EQ(cup->Flash_Dice_Num_Text_Time(), 0.0f);
}

// Seats user 503, the signed-in 501, user 502 and a computer (id 0) as players 0 to 3. The owner
// is deliberately not player 0, so slot numbers and player numbers differ and a mix-up shows.
class StartWindowTest : public RoundStartTest {
protected:
    void SetUp() override {
        RoundStartTest::SetUp();
        TStart_Game_Window::Register_Template();
        TRet_Login login;
        login.UID = 501;
        login.NickName = "我";
        login.Sex = 1;
        login.Chip = 8000;
        // Decoding the login makes 501 the owner, the user around whom the slots are turned.
        TUsers::Instance().Decode_Data(login);
        for (int id : {502, 503}) {
            TUser* user = TUsers::Instance().Add(id);
            user->NickName = "P" + std::to_string(id);
            user->Chip = 1000 * id;
        }
        TTessaro_Client& client = TTessaro_Client::Instance();
        client.Base_Bet = 500;
        client.Player_List.assign(4, TCmd_Player{});
        const int ids[] = {503, 501, 502, 0};
        for (int n = 0; n < 4; ++n) {
            client.Player_List[static_cast<std::size_t>(n)].Id = ids[n];
            // Unlike the users' own chips, so the displayed amount tells its source: known users
            // show their TUsers chips, the computer this 777.
            client.Player_List[static_cast<std::size_t>(n)].Chip = 777;
        }
        client.Player_List[3].AvatarNo = 2;
    }
    void TearDown() override {
        // The client singleton would otherwise carry these seats into the next test.
        TTessaro_Client::Instance().Player_List.clear();
        RoundStartTest::TearDown();
    }
};

// With the owner as player 1, players 1, 2, 3, 0 fill slots 0 to 3; player 0 lands in slot (0 - 1
// + 4) mod 4 = 3. Chips from a thousand up are shortened, 8000 to 8K, while 777 is written out.
TEST_F(StartWindowTest, TheSignedInPlayerSitsInSlotZeroAndTheOthersFollowInPlayerOrder) {
    TStart_Game_Window* window = TStart_Game_Window::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(TStart_Game_Window::Is_Active());
    window->Show();
    Headless::Step();
    EXPECT_TRUE(TStart_Game_Window::Is_Active());
    // The owner is player 1: slot of player n is (n - 1 + 4) mod 4.
    const char* names[] = {"我", "P502", "電腦", "P503"};
    const char* chips[] = {"8K", "502K", "777", "503K"};
    // Winds belong to player numbers, not slots, so the list is the player seated in each slot.
    const int winds[] = {1, 2, 3, 0};
    for (int slot = 0; slot < 4; ++slot) {
        const TPlayer_Slot& s = window->Slots[static_cast<std::size_t>(slot)];
        EXPECT_EQ(s.NickName_Text->text, names[slot]) << slot;
        EXPECT_EQ(s.Chip_Text->text, chips[slot]) << slot;
        EXPECT_EQ(window->Wind_Image_ary[static_cast<std::size_t>(slot)]->sprite,
                  window->Wind_Sprite_ary[static_cast<std::size_t>(winds[slot])]);
    }
    EXPECT_EQ(window->Slots[2].ProFile_Image->Sex(), 1) << "the avatar table's computer 2";
    EXPECT_EQ(window->Slots[2].ProFile_Image->Image_No(), 2);
    EXPECT_EQ(window->BaseBet_Text->text,
              "底<color='#ff0000'>500</color>點/台<color='#ff0000'>500</color>點");
    EXPECT_EQ(Played(), std::vector<std::string>{"StartGame"});

    // The children fade in over half a second; the window's own backdrop keeps alpha 0.
    EXPECT_LT(window->BaseBet_Text->color.a, 0.9f);
    Headless::RunFor(0.5);
    EXPECT_EQ(window->BaseBet_Text->color.a, 1.0f);
    EXPECT_EQ(window->GetComponent<engine::Image>()->color.a, 0.0f);

    // Watching (the owner not at the table): slots are player numbers.
    TTessaro_Client::Instance().Player_List[1].Id = 504;
    // With id 501 gone from the table there is no owner to turn by, and the mapping becomes the
    // identity.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(TStart_Game_Window::Get_Player_Idx(TTessaro_Client::Instance(), n), n);
}

// Hide(true) shrinks the panel over time, Hide(false) closes at once with no frame run. On a
// closed window Hide must not start the shrink, or the next Show would inherit a scaled panel.
TEST_F(StartWindowTest, HidingScalesThePanelAwayAndAnInactiveWindowIsLeftAlone) {
    TStart_Game_Window* window = TStart_Game_Window::Instance();
    window->Hide(true);
    Headless::RunFor(0.3);
    EXPECT_EQ(window->Border_Object->rectTransform()->localScale.x, 1.0f) << "no hide ran on a closed window";
    window->Show();
    window->Hide(true);
    Headless::RunFor(0.3);
    EXPECT_FALSE(TStart_Game_Window::Is_Active());
    // The finished hide left the panel shrunk; Show has to restore the scale itself, before a
    // frame passes.
    window->Show();
    EXPECT_EQ(window->Border_Object->rectTransform()->localScale.x, 1.0f);
    window->Hide(false);
    EXPECT_FALSE(TStart_Game_Window::Is_Active());
}

} // namespace

namespace {

// Here slots follow User_List order with no turning towards the owner, and the places left over go
// to computers. Their face comes from the AvatarNo of the player with the slot's number, and their
// chips read 1M whatever the player record holds.
TEST_F(StartWindowTest, TheWaitingRoomShowsTheSeatedUsersThenComputersAndItsTimer) {
    TWait_Join_Window::Register_Template();
    TTessaro_Client& client = TTessaro_Client::Instance();
    client.User_List = {TUsers::Instance().Get(503), TUsers::Instance().Owner()};
    client.Player_List[2].AvatarNo = 3;
    client.Player_List[3].AvatarNo = 2;
    client.TimeOut_Max = 0; // treated as 60 s
    client.TimeOut = 30;
    TWait_Join_Window* window = TWait_Join_Window::Instance();
    window->Show();
    Headless::Step();
    const char* names[] = {"P503", "我", "電腦", "電腦"};
    const char* chips[] = {"503K", "8K", "1M", "1M"};
    for (std::size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(window->Slots[slot].NickName_Text->text, names[slot]) << slot;
        EXPECT_EQ(window->Slots[slot].Chip_Text->text, chips[slot]) << slot;
    }
    EXPECT_EQ(window->Slots[2].ProFile_Image->Image_No(), 3);
    EXPECT_EQ(window->Slots[3].ProFile_Image->Image_No(), 2);
    EXPECT_EQ(window->Slots[3].ProFile_Image->Sex(), 1);
    EXPECT_EQ(window->FTimeOut_Max, 60.0f);
    Headless::RunFor(6);
    // 30 s less the 6 just run leaves 24, measured against the substituted maximum of 60.
    EXPECT_NEAR(window->Timer_Bar->value(), 24.0f / 60, 0.01f);
    Headless::RunFor(30);
    EXPECT_EQ(window->FTimeOut, 0.0f) << "the bar stops at empty; the server decides what follows";
    EXPECT_TRUE(TWait_Join_Window::Is_Active());

    // An empty place before the game (no computer named yet) shows the face of its computer.
    client.User_List = {TUsers::Instance().Owner()};
    // AvatarNo 0 names no computer, yet slot 1 must still show a face: the same one AvatarNo 2
    // gave slot 3 above.
    client.Player_List[1].AvatarNo = 0;
    // A second Show on the open window has to rebuild its slots from the changed lists.
    window->Show();
    Headless::Step();
    EXPECT_EQ(window->Slots[1].NickName_Text->text, "電腦");
    EXPECT_EQ(window->Slots[1].ProFile_Image->Sex(), 1) << "the avatar table's computer 2";
    EXPECT_EQ(window->Slots[1].ProFile_Image->Image_No(), 2);
    // The fixture's teardown clears Player_List but not User_List, so the test empties it here.
    client.User_List.clear();
}

} // namespace
