// The scoring window's listing on the game clock, and the chips that fly
// from the payers to the winners.

#include "table/TChip_Image.h"
#include "table/TChip_Transfer.h"
#include "table/TCoin_Image.h"
#include "table/THuTai_Window.h"

#include "TableViewFixture.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

namespace {

// Checks scoring in two halves, both on the headless clock. The first feeds player records to the
// scoring window's Listing coroutine: Winner() prepares a seat, a Runner component hosts the
// coroutine, and Shown_Lines() and the recorded clips tell what was listed and when. The second
// splits an amount into chips, sends them between two seats and checks count, order, landing place
// and removal. The listing tests share the players vector, which must be filled in before the
// coroutine starts.
class ScoringTest : public TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        THuTai_Window::Register_Template();
        window = THuTai_Window::Instance();
        // User 610 gives a winner a name to look up; a seat left without an id is listed as a
        // computer.
        TUser* user = TUsers::Instance().Add(610);
        user->NickName = "阿龍";
        user->Sex = 1;
        players.assign(4, TCmd_Player{});
        // The two values are the banker points and the run points. Zeros mean neither line is
        // listed, so a test sets them just where it wants those lines.
        for (int n = 0; n < 4; ++n)
            players[static_cast<std::size_t>(n)].HuTai_Banker_ary = std::vector<int>{0, 0};
    }
    void TearDown() override {
        TClient::Instance().Save_Report_Voice(true);
        TableViewTest::TearDown();
    }

    // Marks seat n as a winner and spreads the (item, tai) pairs over the 20 counts of the record:
    // {17, 1} sets count 17 to 1. Item numbers must lie in 0 to 19, since they index the array
    // unchecked. The reference points into players, so a test can change further fields in the
    // same statement; reassigning the vector invalidates it.
    TCmd_Player& Winner(int n, int score, std::vector<std::pair<int, int>> items) {
        TCmd_Player& w = players[static_cast<std::size_t>(n)];
        w.Winner = true;
        w.Score = score;
        std::vector<int> tai(20, 0);
        for (auto [j, count] : items)
            tai[static_cast<std::size_t>(j)] = count;
        w.HuTai_ary = tai;
        return w;
    }
    // Pairs name and number of the rows now active, top to bottom. Hidden rows are skipped, so the
    // result does not tell which row a line stood on.
    std::vector<std::pair<std::string, std::string>> Shown_Lines() const {
        std::vector<std::pair<std::string, std::string>> lines;
        for (int i = 0; i < THuTai_Window::kLines; ++i)
            if (window->Tai_Name_ary[static_cast<std::size_t>(i)]->gameObject()->activeSelf())
                lines.emplace_back(window->Tai_Name_ary[static_cast<std::size_t>(i)]->text,
                                   window->Tai_Number_ary[static_cast<std::size_t>(i)]->text);
        return lines;
    }
    // Runs the listing; the seconds until the window hid.
    double Run_Listing() {
        runner = Canvas().AddComponent<Runner>();
        runner->StartCoroutine(window->Listing(players));
        double seconds = 0;
        // A frame of zero length takes no clock time, so the count starts at the beginning of the
        // listing.
        Headless::Step(0);
        // The 60 s limit ends the loop should the window stay open.
        while (THuTai_Window::Is_Active() && seconds < 60) {
            Headless::Step(0.05f);
            // Time is measured in steps of 0.05 s, so callers compare with a tolerance of 0.1.
            seconds += 0.05;
        }
        return seconds;
    }
    // Adds nothing to Component; it is there to have something on the canvas that can run a
    // coroutine.
    struct Runner : engine::Component {};

    THuTai_Window* window = nullptr;
    Runner* runner = nullptr;
    std::vector<TCmd_Player> players;
};

using Lines = std::vector<std::pair<std::string, std::string>>;

// The items are passed as 17, then 16, but listed as 16, then 17: the order comes from the
// position in the counts, not from the caller.
TEST_F(ScoringTest, ADiscardWinListsItsItemsInOrderThenTheTotalAndThePoints) {
    players[0].Id = 610;
    Winner(0, 2400, {{17, 1}, {16, 1}}).HandPa_ary = std::vector<int>{1, 2, 3, 0, 14, 15, -1};
    players[2].Loster = true;
    runner = Canvas().AddComponent<Runner>();
    runner->StartCoroutine(window->Listing(players));
    Headless::Step(0);
    EXPECT_TRUE(THuTai_Window::Is_Active());
    EXPECT_EQ(window->NickName_Text->text, "阿龍");
    // Places 0 to 2 and 4 hold 1, 2, 3 and 14. Places 3, 5 and 6 hold 0, 15 and -1, and place 7
    // has no entry in the seven-piece hand.
    const bool hand[] = {true, true, true, false, true, false, false, false};
    for (int i = 0; i < 8; ++i) // no piece, a face-down one and codes above 14 stay hidden
        EXPECT_EQ(window->Pa_Image_ary[static_cast<std::size_t>(i)]->gameObject()->activeSelf(), hand[i])
            << i;
    EXPECT_TRUE(log.Contains("HuTai: no piece 15"));
    for (engine::Image* meld : window->PaSet0_Image_ary)
        EXPECT_FALSE(meld->gameObject()->activeSelf());

    // A line every 0.75 s, the points after the total, then 3 s.
    EXPECT_EQ(Shown_Lines(), (Lines{{"門清", "1 台"}}));
    Headless::RunFor(0.7);
    EXPECT_EQ(Shown_Lines().size(), 1u);
    Headless::RunFor(0.1);
    EXPECT_EQ(Shown_Lines(), (Lines{{"門清", "1 台"}, {"自摸", "1 台"}}));
    // The clock is now at 2.3 s: the total came at 1.5 and the points at 2.25.
    Headless::RunFor(1.5);
    EXPECT_EQ(Shown_Lines(),
              (Lines{{"門清", "1 台"}, {"自摸", "1 台"}, {"共計", "2 台"}, {"得分(底+台)", "+2400"}}));
    // The window is due to hide at 2.25 + 3 = 5.25 s; this run stops at 5.2 and the next at 5.3.
    Headless::RunFor(2.9);
    EXPECT_TRUE(THuTai_Window::Is_Active());
    Headless::RunFor(0.1);
    EXPECT_FALSE(THuTai_Window::Is_Active());
    // The opening sound, one clip per item and the total in two digits; the points line has no
    // clip of its own.
    EXPECT_EQ(Played(), (std::vector<std::string>{"HuTaiShow", "16", "17", "02"}));
}

// The banker points become a line with their own tai, and run points of 4 are named by half their
// value, 2. Both add to the total: 1 + 1 + 4 = 6 for the first case, 1 + 2 + 2 = 5 for the second.
// Without banker points the run is neither listed nor counted, so {0, 6} leaves the total at 1.
TEST_F(ScoringTest, BankerAndRunLinesComeFromTheWinnerOrElseFromThePayers) {
    struct Case {
        const char* what;
        std::vector<int> winner_banker;
        std::vector<int> payer_banker;
        Lines lines;
        std::vector<std::string> clips;
    };
    const Case cases[] = {
        {"a banker winner on a run",
         {1, 4},
         {0, 0},
         {{"自摸", "1 台"}, {"莊家", "1 台"}, {"連2拉2", "4 台"}, {"共計", "6 台"}, {"得分(底+台)", "+900"}},
         {"HuTaiShow", "17", "20", "21", "06"}},
        {"the banker among the payers",
         {0, 0},
         {2, 2},
         {{"自摸", "1 台"}, {"莊家", "2 台"}, {"連1拉1", "2 台"}, {"共計", "5 台"}, {"得分(底+台)", "+900"}},
         {"HuTaiShow", "17", "20", "21", "05"}},
        {"a run without a banker line",
         {0, 6},
         {0, 0},
         {{"自摸", "1 台"}, {"共計", "1 台"}, {"得分(底+台)", "+900"}},
         {"HuTaiShow", "17", "01"}},
    };
    for (const Case& c : cases) {
        // GoogleTest runs SetUp once per test, not per case. Calling it again resets the seats, so
        // the flags and points of the previous case are gone.
        SetUp();
        Winner(1, 900, {{17, 1}}).HuTai_Banker_ary = c.winner_banker;
        players[3].Loster = true;
        players[3].HuTai_Banker_ary = c.payer_banker;
        sounds->Clear();
        Lines last;
        runner = Canvas().AddComponent<Runner>();
        runner->StartCoroutine(window->Listing(players));
        // At most 200 steps of 0.05 s, which is 10 s; the longest case has five lines and needs 4
        // x 0.75 + 3 = 6 s.
        for (int i = 0; i < 200 && THuTai_Window::Is_Active(); ++i) {
            // Taken before the step, so that the last copy dates from while the window was still
            // open.
            last = Shown_Lines();
            Headless::Step(0.05f);
        }
        EXPECT_EQ(last, c.lines) << c.what;
        EXPECT_EQ(Played(), c.clips) << c.what;
    }
}

// Winners are listed in seat order, each with its own opening sound and total. A record without
// item counts is not an error: it gives the line for a hand without items and a total of 0,
// announced as clip 00.
TEST_F(ScoringTest, AHandWithoutItemsAndTwoWinnersOneAfterTheOther) {
    Winner(0, 300, {});
    players[0].HuTai_ary.reset(); // absent from the message
    Winner(2, 700, {{5, 2}});
    players[1].Loster = true;
    TClient::Instance().Save_Report_Voice(false); // the item names fall silent, the totals still speak
    std::vector<Lines> seen;
    runner = Canvas().AddComponent<Runner>();
    runner->StartCoroutine(window->Listing(players));
    double seconds = 0;
    for (; seconds < 20 && THuTai_Window::Is_Active(); seconds += 0.05) {
        // Stores a listing when it differs from the last one stored, leaving the sequence of
        // distinct states.
        if (seen.empty() || seen.back() != Shown_Lines())
            seen.push_back(Shown_Lines());
        Headless::Step(0.05f);
    }
    const Lines first{{"屁胡", "無台"}, {"共計", "0 台"}, {"得分(底+台)", "+300"}};
    const Lines second{{"碰碰胡", "2 台"}, {"共計", "2 台"}, {"得分(底+台)", "+700"}};
    // The first winner's full listing sits somewhere in the middle of the sequence, the second's
    // at its end.
    EXPECT_NE(std::find(seen.begin(), seen.end(), first), seen.end());
    EXPECT_EQ(seen.back(), second);
    // Each winner: 0.75 s per line but the last, then 3 s.
    EXPECT_NEAR(seconds, 2 * (2 * 0.75 + 3), 0.1);
    // The last listing was for seat 2, which has no user id.
    EXPECT_EQ(window->NickName_Text->text, "電腦");
    EXPECT_EQ(Played(), (std::vector<std::string>{"HuTaiShow", "00", "HuTaiShow", "02"}));
}

// Twelve items, the total and the points make 14 lines for 11 rows. Rows 9 and 10 are kept for the
// last two, so items 0 to 8 get rows and the remaining three get index -1. The total still counts
// them: 12 tai.
TEST_F(ScoringTest, PastElevenLinesTheTotalAndThePointsKeepTheirPlaces) {
    std::vector<std::pair<int, int>> items;
    for (int j = 0; j < 12; ++j)
        items.emplace_back(j, 1);
    const std::vector<THuTai_Window::Tai_Line> lines = THuTai_Window::Lines(Winner(0, 5000, items), players);
    ASSERT_EQ(lines.size(), 14u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].Index, i);
    for (int i = 9; i < 12; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].Index, -1) << "item lines past the room give way";
    EXPECT_EQ(lines[12].Name, "共計");
    EXPECT_EQ(lines[12].Number, "12 台");
    EXPECT_EQ(lines[12].Index, 9);
    EXPECT_EQ(lines[13].Index, 10);
    EXPECT_EQ(lines[13].Number, "+5000");
    // Still every announcement: the listing lasts 13 x 0.75 s + 3 s.
    EXPECT_NEAR(Run_Listing(), 13 * 0.75 + 3, 0.1);
    // The opening sound, twelve items and the total: lines that are not displayed are still
    // spoken.
    EXPECT_EQ(Played().size(), 1u + 12 + 1);
}

class ChipTest : public TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        TChip_Image::Register_Template();
        TCoin_Image::Register_Template();
        // The landing points are scattered at random; a fixed seed repeats the same scatter on
        // each run.
        engine::Random::Seed(7);
    }
    static int Count_Chips(engine::GameObject& under) {
        int n = 0;
        // The comparison yields 0 or 1, so a node adds one when it carries a chip component.
        under.Visit([&](engine::GameObject& o) { n += o.GetComponent<TChip_Image>() != nullptr; });
        return n;
    }
};

TEST_F(ChipTest, TheAmountBreaksIntoChipsLargestFirstAndAtMostForty) {
    // One chip of type 5 for 100000, two of type 3 for 20000, then three, four and five for the
    // thousands, hundreds and tens. The final 6 is below the smallest chip and is dropped, as is
    // the 9 below.
    EXPECT_EQ(TChip_Transfer::Breakdown(123456),
              (std::vector<int>{5, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(TChip_Transfer::Breakdown(9).empty());
    EXPECT_TRUE(TChip_Transfer::Breakdown(0).empty());
    EXPECT_TRUE(TChip_Transfer::Breakdown(-5000).empty());
    const std::vector<int> huge = TChip_Transfer::Breakdown(2147483647);
    EXPECT_EQ(huge.size(), 40u);
    EXPECT_EQ(huge.back(), 5) << "the largest chips go first";
    // 99 chips of 100000 would already be needed, so the limit applies well below the integer
    // maximum.
    EXPECT_EQ(TChip_Transfer::Breakdown(9999990).size(), 40u);
}

// The seats hang on the canvas, while the chips are children of a layer that is shifted and
// halved. The positions passed in are therefore world positions, and the landing is checked in
// world positions too.
TEST_F(ChipTest, ChipsLandOnTheSeatsWhateverTheContentLayersPlaceAndScale) {
    engine::GameObject* content = UiKit::Node(Canvas(), "Content", {120, -40}, {800, 600});
    content->rectTransform()->localScale = {0.5f, 0.5f, 1};
    engine::GameObject* payer = UiKit::Node(Canvas(), "Payer", {-500, 250});
    engine::GameObject* winner = UiKit::Node(Canvas(), "Winner", {400, -280});
    const engine::Vec2 from{payer->rectTransform()->position().x, payer->rectTransform()->position().y};
    const engine::Vec2 to{winner->rectTransform()->position().x, winner->rectTransform()->position().y};

    EXPECT_EQ(TChip_Transfer::Display_Chip_Anim(*content, from, to, 123456), 15);
    Headless::Step();
    EXPECT_EQ(Count_Chips(*content), 15);
    std::vector<TChip_Image*> chips = content->GetComponentsInChildren<TChip_Image>();
    ASSERT_EQ(chips.size(), 15u);
    EXPECT_EQ(chips[0]->Chip_Type(), 5);
    EXPECT_EQ(chips[14]->Chip_Type(), 0);
    // The last chip starts 1.4 s after the first; each lands within 10 units (scattered) of the seat.
    Headless::RunFor(1.3);
    const engine::Vec3 waiting = chips[14]->rectTransform()->position();
    EXPECT_NEAR(waiting.x, from.x, 0.01f);
    EXPECT_NEAR(waiting.y, from.y, 0.01f);
    Headless::RunFor(1.2);
    for (TChip_Image* chip : chips) {
        const engine::Vec3 at = chip->rectTransform()->position();
        // Ten units of scatter inside the half-scale layer are five in world units; the other 0.5
        // is tolerance.
        EXPECT_NEAR(at.x, to.x, 10 * 0.5f + 0.5f);
        EXPECT_NEAR(at.y, to.y, 10 * 0.5f + 0.5f);
    }
    Headless::RunFor(1.1);
    EXPECT_EQ(Count_Chips(*content), 0) << "every chip is gone a second after its landing";
    // An amount that breaks into no chips returns 0 and is not an error.
    EXPECT_EQ(TChip_Transfer::Display_Chip_Anim(*content, from, to, 9), 0);
}

// Both kinds are given one second of flight, and 1.05 s is run to be just past it. The end values
// are compared exactly, so the last frame must set the target itself and not stop near it.
TEST_F(ChipTest, AWindowsChipFadesInAndACoinTurnsOnItsWay) {
    TChip_Image* chip = TChip_Image::Make(Canvas());
    ASSERT_NE(chip, nullptr);
    chip->Show(9, {0, 0}, {200, 100}, 1, 0); // a type without a sprite keeps the template's
    EXPECT_EQ(chip->Self_Image->color, engine::Color::Clear());
    EXPECT_EQ(chip->Self_Image->sprite, chip->Chip_Sprite_List[0]);
    Headless::RunFor(1.05);
    EXPECT_EQ(chip->Self_Image->color, engine::Color::White());
    EXPECT_EQ(chip->Self_RectTransform->anchoredPosition, (engine::Vec2{200, 100}));

    TCoin_Image* coin = TCoin_Image::Make(Canvas());
    ASSERT_NE(coin, nullptr);
    ASSERT_EQ(coin->Coin_Sprite_List.size(), 8u);
    coin->Show({0, 0}, {-300, 50}, 1);
    // The turn is a walk through the eight sprites: the first on showing, the last on arrival.
    EXPECT_EQ(coin->Self_Image->sprite, coin->Coin_Sprite_List.front());
    Headless::RunFor(1.05);
    EXPECT_EQ(coin->Self_Image->sprite, coin->Coin_Sprite_List.back());
    EXPECT_EQ(coin->Self_RectTransform->anchoredPosition, (engine::Vec2{-300, 50}));
    // Another second after landing the coin has removed itself, and the chip, which landed
    // earlier, is gone as well.
    Headless::RunFor(1.05);
    EXPECT_EQ(Canvas().GetComponentsInChildren<TCoin_Image>().size(), 0u);
    EXPECT_EQ(Canvas().GetComponentsInChildren<TChip_Image>().size(), 0u);
}

} // namespace
