// The emote picker, thrown emotes between two seats and the player cards
// with their speaker switch, each on a scene of its own.

#include "table/TFeeling_Button.h"
#include "table/TFeeling_Window.h"
#include "table/TPlayer_Owner_Window.h"
#include "table/TPlayer_Window.h"
#include "table/TTessaro_Player.h"
#include "table/TToFeeling_Image.h"

#include "TableViewFixture.h"

#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TUsers.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

namespace {

using EmoteTest = TableViewTest;

TEST_F(EmoteTest, ThePickerHasTwentyButtonsWithTheirIconFrames) {
    TFeeling_Window::Register_Template();
    TFeeling_Window* picker = TFeeling_Window::Instance();
    // An assertion, since the checks below index entry 12 and would read past a shorter list.
    ASSERT_EQ(picker->Feeling_List.size(), 20u);
    EXPECT_EQ(picker->Feeling_List[12]->FIndex, 12);
    ASSERT_NE(picker->Feeling_List[12]->Icon_Image->sprite, nullptr);
    EXPECT_EQ(picker->Feeling_List[12]->Icon_Image->sprite->name(), "s50");
    EXPECT_EQ(TFeeling_Button::Icon_Path(true, 3), "ToFeeling/03/s09");
    EXPECT_EQ(TFeeling_Button::Icon_Path(false, 20), "");
    // The index is the number in front of "_Button". Text that is no number and a number too large
    // for an int both give nullopt, not an exception or a wrapped value.
    EXPECT_EQ(TFeeling_Button::Parse_Index(false, "Feeling_7_Button"), 7);
    EXPECT_EQ(TFeeling_Button::Parse_Index(false, "Feeling_x_Button"), std::nullopt);
    EXPECT_EQ(TFeeling_Button::Parse_Index(true, "ToFeeling_99999999999_Button"), std::nullopt);

    picker->Show();
    Headless::RunFor(1.05);
    // An exact comparison: by 1.05 s of game time the picker must stand at full scale, not merely
    // near it.
    EXPECT_EQ(picker->rectTransform()->localScale.x, 1.0f);
    Headless::Click(picker->Close_Button->gameObject());
    Headless::Step();
    EXPECT_FALSE(TFeeling_Window::Is_Active());
    picker->Show();
    Headless::Click(picker->Feeling_List[4]->gameObject());
    Headless::Step();
    EXPECT_FALSE(TFeeling_Window::Is_Active()) << "a pick closes the picker";
}

TEST_F(EmoteTest, AThrownEmoteFliesBetweenTwoPicturesThenPlaysAndTheNextWaits) {
    TTessaro_Player* thrower = TTessaro_Player::Add(Canvas(), 0, {-400, -200});
    TTessaro_Player* target = TTessaro_Player::Add(Canvas(), 1, {400, 150});
    TToFeeling_Image* layer = TToFeeling_Image::Add(Canvas());
    EXPECT_EQ(TToFeeling_Image::Instance(), layer);
    Headless::Step();
    // Both ends are read after a frame has run with the new seats, and serve below as the expected
    // start and landing points.
    const engine::Vec3 from = thrower->ProFile_Position();
    const engine::Vec3 to = target->ProFile_Position();

    layer->Show(from, to, 5); // outside 0..4
    EXPECT_FALSE(layer->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("ToFeeling: no emote 5"));

    layer->Show(from, to, 2);
    layer->Show(to, from, 3);
    EXPECT_TRUE(layer->Play_Anime_Flag());
    // The first emote took off at once and is not counted; only the one thrown back is waiting.
    EXPECT_EQ(layer->Queued(), 1u);
    const engine::Vec3 start = layer->rectTransform()->position();
    EXPECT_NEAR(start.x, from.x, 0.5f);
    EXPECT_NEAR(start.y, from.y, 0.5f);
    Headless::RunFor(1.05);
    // The flag covers the flight alone: it is already false here, while the emote goes on playing
    // at the target.
    EXPECT_FALSE(layer->Play_Anime_Flag());
    const engine::Vec3 landed = layer->rectTransform()->position();
    EXPECT_NEAR(landed.x, to.x, 0.5f);
    EXPECT_NEAR(landed.y, to.y, 0.5f);
    // It plays there for 5 s in whole loops before the second flies.
    Headless::RunFor(4.9);
    // 5.95 s have passed since Show, less than a flight of about one second plus the 5 s of play,
    // so the second emote still waits. The next 1.5 s leave room for the last loop to finish.
    EXPECT_EQ(layer->Queued(), 1u);
    Headless::RunFor(1.5);
    EXPECT_EQ(layer->Queued(), 0u);
    // The second emote may be flying or already playing by now, so either state is accepted.
    EXPECT_TRUE(layer->Play_Anime_Flag() || layer->gameObject()->activeSelf());

    // A flood keeps the newest eight.
    for (int i = 0; i < 100; ++i)
        layer->Show(from, to, i % 5);
    // i % 5 stays within the valid 0..4, so each of the hundred calls is a real emote and the
    // limit alone holds the queue down.
    EXPECT_EQ(layer->Queued(), TToFeeling_Image::kMax_Queue);
}

class CardTest : public TableViewTest {
protected:
    // Signs in user 77 as the owner and seats user 42 as another player, so that a test can open
    // either kind of card. The markup in 42's nickname is there to show whether a card draws it as
    // plain text.
    void SetUp() override {
        TableViewTest::SetUp();
        TPlayer_Window::Register_Template();
        TPlayer_Owner_Window::Register_Template();
        TRet_Login login;
        login.UID = 77;
        login.NickName = "我";
        login.Chip = 4321;
        TUsers::Instance().Decode_Data(login);
        TUser* other = TUsers::Instance().Add(42);
        other->NickName = "<i>小美</i>";
        other->Chip = 123456;
        seat = TTessaro_Player::Add(Canvas(), 1, {300, 0});
        TCmd_Player player;
        player.Id = 42;
        seat->Update(other, player, false, 0, true);
    }
    // The stored value of `key` as a fresh read of the store's file gives it.
    int Stored(const std::string& key) {
        engine::PlayerPrefs::Open(folder / "prefs");
        // The default of -1 tells a key that was never stored from a stored 0 or 1.
        return engine::PlayerPrefs::GetInt(key, -1);
    }

    TTessaro_Player* seat = nullptr;
};

TEST_F(CardTest, MutingAPlayerIsStoredAtOnceAndTheSeatShowsTheMutedMark) {
    // A click on the seat itself opens the card of the user sitting there, here 42.
    Headless::Click(seat->gameObject());
    Headless::Step();
    TPlayer_Window* card = TPlayer_Window::Instance();
    ASSERT_TRUE(TPlayer_Window::Is_Active());
    Headless::Step();
    EXPECT_EQ(card->UId(), 42);
    EXPECT_EQ(card->NickName_Text->text, "<i>小美</i>");
    // With rich text off, the tags in the nickname appear as typed and cannot style the card.
    EXPECT_FALSE(card->NickName_Text->richText);
    EXPECT_EQ(card->Chip_Text->text, "123456");
    EXPECT_FALSE(card->Sound_Disabled_Image->gameObject()->activeSelf());

    // Cancel drops a changed switch.
    Headless::Click(card->Sound_Button->gameObject());
    Headless::Step();
    // The mark follows the switch at once, before anything is stored; only OK writes it.
    EXPECT_TRUE(card->Sound_Disabled_Image->gameObject()->activeSelf());
    Headless::Click(card->Cancel_Button->gameObject());
    Headless::Step();
    Headless::RunFor(0.3);
    EXPECT_FALSE(TPlayer_Window::Is_Active());
    // Still -1, so the cancelled change never reached the file.
    EXPECT_EQ(Stored("User_Voice_Disabled_Flag42"), -1);

    // OK stores it, in the file at once, and the seat shows the muted speaker.
    card->Show(42);
    Headless::Step();
    Headless::Click(card->Sound_Button->gameObject());
    Headless::Step();
    Headless::Click(card->OK_Button->gameObject());
    Headless::Step();
    // The seat is updated by the card's OK alone; the test does not call Update on it again.
    EXPECT_TRUE(seat->Speaker_Image->gameObject()->activeSelf());
    EXPECT_EQ(seat->Speaker_Image->sprite, seat->Sperker_Diabled_Sprite);
    EXPECT_EQ(Stored("User_Voice_Disabled_Flag42"), 1);

    // Unmuting stores 0; OK without a change stores nothing new.
    card->Show(42);
    Headless::Step();
    // The card opened anew starts from the stored mute, so the next click unmutes.
    EXPECT_TRUE(card->Sound_Disabled_Image->gameObject()->activeSelf());
    Headless::Click(card->Sound_Button->gameObject());
    Headless::Step();
    Headless::Click(card->OK_Button->gameObject());
    Headless::Step();
    // Unmuting writes 0 and does not remove the key, which would read as -1.
    EXPECT_EQ(Stored("User_Voice_Disabled_Flag42"), 0);
    EXPECT_FALSE(seat->Speaker_Image->gameObject()->activeSelf());
}

TEST_F(CardTest, TheOwnCardsSwitchIsTheEchoSettingAndAComputerCardShowsTheComputer) {
    TTessaro_Player* own = TTessaro_Player::Add(Canvas(), 0, {-300, 0});
    TCmd_Player player;
    // The id matches the signed-in owner, so the click below opens the owner's window and not the
    // one for other players.
    player.Id = 77;
    own->Update(TUsers::Instance().Owner(), player, false, 0, true);
    Headless::Click(own->gameObject());
    Headless::Step();
    ASSERT_TRUE(TPlayer_Owner_Window::Is_Active());
    TPlayer_Owner_Window* card = TPlayer_Owner_Window::Instance();
    Headless::Step();
    EXPECT_EQ(card->NickName_Text->text, "我");
    EXPECT_EQ(card->Chip_Text->text, "4321");
    Headless::Click(card->Sound_Button->gameObject());
    Headless::Step();
    Headless::Click(card->OK_Button->gameObject());
    Headless::Step();
    // One click writes two settings with opposite senses: echo goes to 0 while the disabled flag
    // for user 77 goes to 1.
    EXPECT_EQ(Stored("Echo_Voice"), 0);
    EXPECT_EQ(Stored("User_Voice_Disabled_Flag77"), 1);
    EXPECT_EQ(own->Speaker_Image->sprite, own->Sperker_Diabled_Sprite);
    // The client is a shared instance that outlives this test, so echo is switched back on for
    // whatever runs next.
    TClient::Instance().Save_Echo_Voice(true);

    TPlayer_Window* other = TPlayer_Window::Instance();
    // Id 0 belongs to no user set up here; the card shows the computer's name and a fixed "1M" in
    // place of a chip count in digits.
    other->Show(0);
    Headless::Step();
    EXPECT_EQ(other->NickName_Text->text, "電腦");
    EXPECT_EQ(other->Chip_Text->text, "1M");
    EXPECT_EQ(other->ProFile_Image->Sex(), 0);
}

} // namespace
