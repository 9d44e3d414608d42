// The table scene against a loopback frame server: entering and the waiting
// room, the deal, discarding by a tap on the own hand, the claim menu, the two
// fours choice, and numbers from the server outside their ranges, driven by
// clicks on named objects; and a seeded random driver that sends table
// records in any order with any values their fields can hold:
//   TESSARO_TABLE_DRIVE_SEED=N      the seed (default: a fixed one, so a CI run repeats; 0: a new one each
//   run) TESSARO_TABLE_DRIVE_SECONDS=S   the wall time to drive (default 20)
#include "../shell/ShellFixture.h"

#include "Random_Table_Records.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "shell/TMessage_Window.h"
#include "shell/TPlay_Game_Window.h"
#include "support/LogCapture.h"
#include "support/Resident_Memory.h"
#include "support/Scene_Server.h"
#include "table/TDesk_Plane.h"
#include "table/TFeeling_Button.h"
#include "table/TFeeling_Window.h"
#include "table/THandPa.h"
#include "table/THuTai_Window.h"
#include "table/TPlayer_Window.h"
#include "table/TRound_Info_Text.h"
#include "table/TTessaro_Client.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Player.h"
#include "table/TTessaro_Scene.h"
#include "table/TWait_Join_Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GameObject;
using namespace std::chrono_literals;
using State = TTessaro_GameState;

constexpr int kOwner = 7;

unsigned Env_Or(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

int Objects(GameObject& root) {
    int n = 0;
    root.Visit([&](GameObject&) { ++n; });
    return n;
}

std::vector<TCmd_Player> TableSceneTest_Players();

class TableSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TEventArgs::EventQueue().clear();
        server.Serve_Client(folder);
        TTessaro_Scene::Register();
        engine::SceneManager::Register("Title",
                                       [](GameObject& canvas) { GameObject::Create("Lobby", &canvas); });
        engine::SceneManager::LoadScene(TTessaro_Scene::kScene);
        H::Step();
        controller = TTessaro_Manger::Instance();
    }

    void TearDown() override {
        TClient::Instance().Discount_Server();
        H::Step();
        TEventArgs::EventQueue().clear();
        ShellTest::TearDown();
    }

    std::optional<test_support::FrameServer::Message> Expect(const std::string& job_id) {
        return server.Expect(job_id);
    }
    void Run(double seconds) { server.Run(seconds); }

    // Four seats; the local player is player number 1, so player 1 sits at the bottom.
    static std::vector<TCmd_Player> Players(std::vector<int> own_hand, bool drawn) {
        std::vector<TCmd_Player> players(4);
        for (int p = 0; p < 4; ++p) {
            players[p].Id = p == 1 ? kOwner : 0;
            players[p].AvatarNo = p == 1 ? 0 : p;
            players[p].HandPa = p == 1 && drawn;
            players[p].HandPa_ary = std::vector<int>(7, -1);
        }
        players[1].HandPa_ary = std::move(own_hand);
        return players;
    }

    void Enter_Room() {
        ASSERT_TRUE(Expect("TReq_Login"));
        TRet_Login login;
        login.UID = kOwner;
        login.Chip = 5000;
        server.Send_Record(login);
        auto enter = Expect("TReq_Enter_Room");
        ASSERT_TRUE(enter);
        EXPECT_NE(enter->Body.find("\"Area_Id\":1"), std::string::npos) << enter->Body;
        TRet_Enter_Room entered;
        entered.Room_Id = 12;
        entered.Base_Bet = 100;
        server.Send_Record(entered);
        Send_Wait_Join();
        Run(0.8);
    }

    // The waiting room, with 20 s of 30 left.
    void Send_Wait_Join() {
        TEvent_Wait_Join wait;
        wait.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
        wait.TimeOut = 20;
        wait.TimeOut_Max = 30;
        server.Send_Record(wait);
    }

    void Own_Turn(std::vector<int> hand, bool can_agun = false) {
        TEvent_GetPa draw;
        draw.Player_ary = Players(hand, true);
        draw.PlayerNo = 1;
        draw.Chess_Idx = 29;
        draw.Chess_End = 56;
        server.Send_Record(draw);
        TEvent_Wait_PutPa turn;
        turn.PlayerNo = 1;
        turn.Chess_Idx = 29;
        turn.Chess_End = 56;
        turn.TimeOut = 10;
        turn.Can_AGun = can_agun;
        server.Send_Record(turn);
        Run(0.3);
    }

    GameObject* Own_Slot(int slot) {
        return H::Find("HandPa_Player0")->FindChild(TDesk_Plane::Numbered("Pa", slot));
    }

    test_support::Scene_Server server;
    std::vector<std::string>& sent = server.sent;
    TTessaro_Manger* controller = nullptr;
};

std::vector<TCmd_Player> TableSceneTest_Players() {
    std::vector<TCmd_Player> players(4);
    for (int p = 0; p < 4; ++p) {
        players[static_cast<std::size_t>(p)].Id = p == 1 ? kOwner : 0;
        players[static_cast<std::size_t>(p)].HandPa_ary = std::vector<int>(7, -1);
    }
    return players;
}

TEST_F(TableSceneTest, EnteringShowsTheWaitingRoomWhoseStartButtonAsksToPlayNow) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    EXPECT_EQ(controller->GameState(), State::Event_Wait_Join);
    EXPECT_TRUE(TDesk_Plane::Is_Active());
    EXPECT_TRUE(TPlay_Game_Window::Is_Active());
    ASSERT_TRUE(TWait_Join_Window::Is_Active());
    EXPECT_EQ(music->Track(), "bgm/SEXY 2");
    H::Click(TWait_Join_Window::Instance()->Start_Button->gameObject());
    EXPECT_TRUE(Expect("TReq_Start_Game"));
}

// The server sends the room's entry and its waiting room together, so the
// entry's own state never runs; and a player back mid-round sees play go on
// without a round start.
TEST_F(TableSceneTest, TheRoomNumberShowsAndTheWaitingRoomGoesWhenPlayGoesOnWithoutARoundStart) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    EXPECT_EQ(controller->RoomId_Text->text, "房間號碼:12");
    ASSERT_TRUE(TWait_Join_Window::Is_Active());
    Own_Turn({1, 2, 3, 4, 5, 6, 7, 9});
    EXPECT_FALSE(TWait_Join_Window::Is_Active());
    EXPECT_TRUE(TDesk_Plane::Is_Active());
}

TEST_F(TableSceneTest, ATapOnTheOwnHandDiscardsThatPieceAndItLeavesTheHandAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    Own_Turn({1, 2, 3, 4, 5, 6, 7, 9});
    EXPECT_EQ(controller->GameState(), State::Event_Want_PutPa);
    EXPECT_TRUE(H::Find(TTessaro_Manger::Names::SelectPa_Info_Image));
    EXPECT_FALSE(H::Find(TTessaro_Manger::Names::Pa_Menu)); // nothing offered: the hint alone
    // The drawn piece sits apart in slot 7.
    EXPECT_EQ(controller->FDisplay_Player_ary[0].HandPa_ary[7], 9);
    ASSERT_TRUE(H::Click(Own_Slot(2)));
    auto discard = Expect("TReq_PutPa");
    ASSERT_TRUE(discard);
    EXPECT_NE(discard->Body.find("\"PutPa\":3"), std::string::npos) << discard->Body;
    EXPECT_NE(discard->Body.find("\"TenPa\":false"), std::string::npos) << discard->Body;
    EXPECT_FALSE(Own_Slot(2)->activeSelf());
    EXPECT_FALSE(controller->Timer_Bar->gameObject()->activeSelf());
    // A second tap before the server answers sends nothing.
    H::Click(Own_Slot(3));
    Run(0.2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "TReq_PutPa"), 1);
}

// A server with short pauses deals while the client still shows the dice:
// the draw and the turn come in one frame, the turn is entered, and the deal's
// sequence must not go on drawing its partial hands over it.
TEST_F(TableSceneTest, ATurnThatComesDuringTheDealShowsTheWholeHand) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    TEvent_Start_Round start;
    start.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
    start.Dice_ary = std::vector<int>{0, 1, 2};
    start.PlayerNo = 1;
    start.Chess_End = 56;
    server.Send_Record(start);
    Run(4.2); // the title, the dice, and the first pieces dealt
    Own_Turn({1, 2, 3, 4, 5, 6, 7, 9});
    for (int check = 0; check < 2; ++check, Run(0.4)) {
        EXPECT_EQ(controller->GameState(), State::Event_Want_PutPa);
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_TRUE(Own_Slot(slot)->activeSelf()) << slot << " at check " << check;
    }
}

// Two faces with all four copies (3,3,3,5,5,5,5 and a drawn 3): the player says which four.
TEST_F(TableSceneTest, TwoPossibleFoursLetThePlayerTapTheFourToDeclare) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    Own_Turn({3, 3, 3, 5, 5, 5, 5, 3}, true);
    ASSERT_TRUE(H::Click(TTessaro_Manger::Names::AGun_Button));
    Run(0.1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "TReq_AGun"), 0);
    ASSERT_TRUE(H::Click(Own_Slot(4)));
    auto four = Expect("TReq_AGun");
    ASSERT_TRUE(four);
    EXPECT_NE(four->Body.find("\"AGun_Pa\":5"), std::string::npos) << four->Body;
}

TEST_F(TableSceneTest, AClaimMenuSendsTheClaimAndAnOpenMenuClosesWhenPlayMovesOn) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    TEvent_Menu menu;
    menu.TimeOut = 8;
    menu.Can_Pon = true;
    server.Send_Record(menu);
    Run(0.2);
    ASSERT_TRUE(H::Find(TTessaro_Manger::Names::Pon_Button));
    EXPECT_TRUE(H::Find(TTessaro_Manger::Names::Cancel_Button));
    EXPECT_FALSE(H::Find(TTessaro_Manger::Names::Eat_Button));
    H::Click(TTessaro_Manger::Names::Pon_Button);
    EXPECT_TRUE(Expect("TReq_Pon"));
    EXPECT_FALSE(H::Find(TTessaro_Manger::Names::Pa_Menu));

    server.Send_Record(menu);
    Run(0.2);
    ASSERT_TRUE(H::Find(TTessaro_Manger::Names::Pon_Button));
    TEvent_GetPa draw;
    draw.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
    draw.PlayerNo = 2;
    server.Send_Record(draw);
    Run(0.2);
    EXPECT_FALSE(H::Find(TTessaro_Manger::Names::Pon_Button));
    EXPECT_FALSE(controller->Timer_Bar->gameObject()->activeSelf());
}

TEST_F(TableSceneTest, APlayerNumberOrPieceOutsideItsRangeIsDrawnWithoutFault) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    TEvent_PutPa discard;
    discard.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
    discard.PlayerNo = 9;
    discard.PutPa = 40;
    discard.SeaPa_ary = std::vector<int>(30, 2);
    server.Send_Record(discard);
    Run(1.0);
    EXPECT_TRUE(TTessaro_Manger::Is_Active());
    EXPECT_TRUE(controller->enabled());
    // The sea shows its first 28 pieces.
    EXPECT_TRUE(H::Find("SeaPa (27)"));
}

TEST_F(TableSceneTest, TheLeaveQuestionSendsLeaveAndFadesToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    H::Click(TWait_Join_Window::Instance()->Exit_Button->gameObject());
    EXPECT_TRUE(Expect("TReq_Leave_Room"));
    Run(1.0);
    EXPECT_TRUE(H::Find("Lobby"));
}

TEST_F(TableSceneTest, TheBackKeyClosesTheEmotePickerAndDoesNothingElse) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    TEvent_Start_Round start;
    start.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
    start.Dice_ary = {0, 1, 2};
    start.PlayerNo = 1;
    start.Chess_End = 56;
    server.Send_Record(start);
    Run(0.3);
    Own_Turn({1, 2, 3, 4, 5, 6, 7, 9});
    ASSERT_TRUE(H::Click(TTessaro_Manger::Names::Feeling_Button));
    H::Step();
    ASSERT_TRUE(TFeeling_Window::Is_Active());
    H::Back();
    H::Step();
    EXPECT_FALSE(TFeeling_Window::Is_Active());
    EXPECT_FALSE(TMessage_Window::Is_Active()) << "the same press does not also ask to leave";
    EXPECT_EQ(controller->GameState(), State::Event_Want_PutPa);
    // The next press goes to the table again.
    H::Back();
    H::Step();
    EXPECT_TRUE(TMessage_Window::Is_Active());
}

// A round over with a winner (the local player, 2400 points on two items) or
// a drawn one, as the server sends it.
TEvent_RoundOver Round_Over(bool won) {
    TEvent_RoundOver over;
    over.Player_ary = std::vector<TCmd_Player>(4);
    for (int p = 0; p < 4; ++p) {
        auto& player = (*over.Player_ary)[static_cast<std::size_t>(p)];
        player.Id = p == 1 ? kOwner : 0;
        player.AvatarNo = p == 1 ? 0 : p;
        player.HandPa_ary = std::vector<int>{1, 2, 3, 4, 5, 6, 7};
        player.HuTai_ary = std::vector<int>(20, 0);
        player.HuTai_Banker_ary = std::vector<int>{0, 0};
    }
    if (won) {
        auto& winner = (*over.Player_ary)[1];
        winner.Winner = true;
        winner.Score = 2400;
        (*winner.HuTai_ary)[16] = 1;
        (*winner.HuTai_ary)[17] = 1;
        (*over.Player_ary)[2].Loster = true;
        (*over.Player_ary)[2].Score = -2400;
    }
    over.PlayerNo = 1;
    return over;
}

// What moves play on while the scoring window (a won round) or the draw
// notice (a drawn one) is up.
struct Moves_On {
    const char* name;
    bool won;
    std::function<void(test_support::Scene_Server&)> send;
};

void PrintTo(const Moves_On& m, std::ostream* out) {
    *out << m.name;
}

class TableSceneMovesOnTest : public TableSceneTest, public ::testing::WithParamInterface<Moves_On> {};

// Stopping the sequences (a draw, a lost connection) would otherwise leave the
// window or the banner up for the rest of the game, and a new round would deal
// under them.
TEST_P(TableSceneMovesOnTest, TheScoringWindowAndTheRoundBannerGo) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    server.Send_Record(Round_Over(GetParam().won));
    Run(1.6);
    if (GetParam().won)
        ASSERT_TRUE(THuTai_Window::Is_Active());
    else
        ASSERT_TRUE(H::Find(TRound_Info_Text::kName));
    GetParam().send(server);
    Run(0.3);
    EXPECT_FALSE(THuTai_Window::Is_Active());
    if (!GetParam().won) {
        EXPECT_FALSE(H::Find(TRound_Info_Text::kName));
    }
}

void Send_Draw(test_support::Scene_Server& s) {
    TEvent_GetPa draw;
    draw.Player_ary = TableSceneTest_Players();
    draw.PlayerNo = 2;
    s.Send_Record(draw);
}

INSTANTIATE_TEST_SUITE_P(Table, TableSceneMovesOnTest,
                         ::testing::Values(Moves_On{"NewRound", true,
                                                    [](test_support::Scene_Server& s) {
                                                        TEvent_Start_Round start;
                                                        start.Player_ary = TableSceneTest_Players();
                                                        start.Dice_ary = std::vector<int>{1, 2, 3};
                                                        s.Send_Record(start);
                                                    }},
                                           Moves_On{"DrawAfterAWin", true, Send_Draw},
                                           Moves_On{"DrawAfterADraw", false, Send_Draw},
                                           Moves_On{"ConnectionLostAfterAWin", true,
                                                    [](test_support::Scene_Server& s) { s.Close(); }},
                                           Moves_On{"ConnectionLostAfterADraw", false,
                                                    [](test_support::Scene_Server& s) { s.Close(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The listing of a round over runs from the records of that round: a next
// round that comes during the listing (the server's pause was shorter) does
// not change the winner's lines nor the chips that fly.
TEST_F(TableSceneTest, TheRoundOverListingKeepsTheRecordsOfItsOwnRound) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    server.Send_Record(Round_Over(true));
    Run(0.5);
    // The next round's wait, whose records have no winner and no scores.
    Send_Wait_Join();
    Run(1.2);
    ASSERT_TRUE(THuTai_Window::Is_Active());
    Run(1.8);
    THuTai_Window* window = THuTai_Window::Instance();
    std::vector<std::string> lines;
    for (engine::Text* name : window->Tai_Name_ary)
        if (name->gameObject()->activeSelf())
            lines.push_back(name->text);
    EXPECT_EQ(lines, (std::vector<std::string>{"門清", "自摸", "共計", "得分(底+台)"}));
    EXPECT_EQ(window->Tai_Number_ary[3]->text, "+2400");
}

// An emote picked at the table and one thrown at another person reach the
// server with the numbers the player picked.
TEST_F(TableSceneTest, EmotesPickedAtTheTableGoToTheServerWithTheirNumbers) {
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    TEvent_Start_Round start;
    start.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
    (*start.Player_ary)[2].Id = 8;
    TCmd_User owner, other;
    owner.Id = kOwner;
    other.Id = 8;
    other.NickName = "阿鳳";
    start.User_ary = std::vector<TCmd_User>{owner, other};
    start.Dice_ary = std::vector<int>{1, 2, 3};
    server.Send_Record(start);
    Run(0.3);
    TEvent_GetPa draw; // the seats are filled from the first draw on
    draw.Player_ary = start.Player_ary;
    draw.PlayerNo = 3;
    server.Send_Record(draw);
    Run(0.3);

    ASSERT_TRUE(H::Click(TTessaro_Manger::Names::Feeling_Button));
    Run(0.6);
    ASSERT_TRUE(H::Click(TFeeling_Button::Button_Name(false, 4)));
    auto feeling = Expect("TReq_Chat_Feeling");
    ASSERT_TRUE(feeling);
    EXPECT_NE(feeling->Body.find("\"Image_No\":4"), std::string::npos) << feeling->Body;

    // Player 2 sits to the right of the local player 1.
    ASSERT_TRUE(H::Click(TTessaro_Player::Seat_Name(1)));
    Run(0.6);
    ASSERT_TRUE(TPlayer_Window::Is_Active());
    ASSERT_TRUE(H::Click(TFeeling_Button::Button_Name(true, 3)));
    auto thrown = Expect("TReq_Chat_ToFeeling");
    ASSERT_TRUE(thrown);
    EXPECT_NE(thrown->Body.find("\"To_UId\":8"), std::string::npos) << thrown->Body;
    EXPECT_NE(thrown->Body.find("\"Image_No\":3"), std::string::npos) << thrown->Body;
}

// Random but well-formed records (numbers far outside their ranges, absent,
// empty and long lists, zero and negative time-outs) with frames between: the
// scene never faults (a fault is logged and disables its component), the
// controller stays, and its objects and the resident memory stay bounded.
TEST_F(TableSceneTest, RandomTableRecordsInAnyOrderNeverFaultTheSceneNorGrowIt) {
    unsigned seed = Env_Or("TESSARO_TABLE_DRIVE_SEED", 20261225u);
    if (seed == 0)
        seed = std::random_device{}();
    const unsigned seconds = Env_Or("TESSARO_TABLE_DRIVE_SECONDS", 20);
    std::printf("table drive: seed %u for %u s (TESSARO_TABLE_DRIVE_SEED=%u repeats it)\n", seed, seconds,
                seed);
    SCOPED_TRACE("TESSARO_TABLE_DRIVE_SEED=" + std::to_string(seed));
    test_support::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    test_support::Random_Table_Records r(seed, kOwner);

    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    const auto warm = start + std::chrono::seconds(seconds) / 4;
    std::deque<std::string> recent; // the last records, for the failure message
    int records = 0, peak_warm = 0, peak_after = 0;
    long rss_warm = 0, rss_peak_after = 0;
    while (std::chrono::steady_clock::now() < until) {
        // A burst of records in one go, or one at a time with frames between.
        const int burst = r.Pick(4) == 0 ? r.Between(2, 6) : 1;
        for (int i = 0; i < burst; ++i) {
            recent.push_back(r.Send_One(server));
            if (recent.size() > 12)
                recent.pop_front();
            ++records;
        }
        server.Run(r.Between(1, 40) / 60.0);
        auto recent_text = [&] {
            std::string text;
            for (const auto& name : recent)
                text += name + " ";
            return text;
        };
        ASSERT_EQ(log.Count_Prefix("Fault: "), 0u) << "after " << recent_text() << "\n" << log.Lines().back();
        ASSERT_TRUE(TTessaro_Manger::Is_Active()) << "after " << recent_text();
        ASSERT_EQ(TTessaro_Manger::Instance(), controller) << "after " << recent_text();
        ASSERT_TRUE(controller->enabled()) << "after " << recent_text();
        ASSERT_NE(controller->GameState(), State::Ret_Discounted) << "after " << recent_text();
        const int objects = Objects(*Canvas());
        if (std::chrono::steady_clock::now() < warm) {
            peak_warm = std::max(peak_warm, objects);
            rss_warm = test_support::Resident_Kb();
        } else {
            peak_after = std::max(peak_after, objects);
            rss_peak_after = std::max(rss_peak_after, test_support::Resident_Kb());
        }
    }
    std::printf("table drive: %d records; objects at most %d in the first quarter, %d after; resident %ld kB "
                "after the first quarter, at most %ld kB after\n",
                records, peak_warm, peak_after, rss_warm, rss_peak_after);
    EXPECT_GT(records, 50);
    // The records reached the controller: it went through most of the table's states.
    std::set<std::string> states;
    for (const auto& line : log.Lines())
        if (line.rfind("Next:", 0) == 0)
            states.insert(line);
    std::printf("table drive: %zu states entered\n", states.size());
    EXPECT_GE(states.size(), 12u);
    // The scene holds a fixed set of views: flying chips and emotes come and
    // go (rounds over in a burst put several transfers in the air at once,
    // each capped), and once they have landed the scene is back to what the
    // first quarter needed, give or take the windows made on their first use.
    EXPECT_LE(peak_after, 4000);
    server.Run(12);
    const int settled = Objects(*Canvas());
    std::printf("table drive: %d objects once everything has landed\n", settled);
    EXPECT_LE(settled, peak_warm + 160);
    EXPECT_LE(rss_peak_after - rss_warm, 48 * 1024);
}

} // namespace
