// The title scene against a loopback frame server: the start-up paths, the
// sign-in, the lobby's figures, the area rules, the room grid, the chip
// count-up, the marquee and the leaderboard's lazily requested rows, driven
// by clicks on named objects.
#include "../shell/ShellFixture.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ListView.h"
#include "engine/Text.h"
#include "lobby/TLeaderBoard_Title_CellView.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TLobby_Plane.h"
#include "lobby/TMarquee_Panel.h"
#include "lobby/TMarquees.h"
#include "lobby/TRoom_Button.h"
#include "lobby/TRoom_Plane.h"
#include "lobby/TTitle_Client.h"
#include "lobby/TTitle_Manger.h"
#include "lobby/TTitle_Scene.h"
#include "lobby/TTitle_Window.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "shell/TBusy_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TLogin_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "support/Scene_Server.h"
#include "support/TitleSample.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GameObject;
using namespace std::chrono_literals;

// Each test runs the real scene code against a server in the same process. SetUp points the
// client's configuration at that server's port, the test loads the scene and clicks objects by
// name, Expect picks up what the client sent, Send_Record answers, and Run lets time pass so that
// the answer takes effect. A check made right after Send_Record, with no Run in between, would
// look at the scene before the reply.
class TitleSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The queue is reached through a static accessor and outlives a test, so events left by an
        // earlier test would otherwise be handled in this one's scene.
        TEventArgs::EventQueue().clear();
        // The stream is a temporary that closes at the semicolon, so the file is complete on disk
        // before Load is called below.
        std::ofstream(folder / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder;
        // The server is a member, constructed before SetUp runs, so its port is already known
        // here. The configuration must be current before a test loads the scene.
        flags.Port = std::to_string(server.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
        TClient::Instance().Binding_Type("");
        TTitle_Scene::Register();
        engine::SceneManager::Register("ExitGame",
                                       [](GameObject& canvas) { GameObject::Create("Bye", &canvas); });
    }

    void TearDown() override {
        // The client is a single instance shared by the tests, so its connection has to be ended
        // here. The frame that follows lets events raised by the disconnect be handled while the
        // scene still exists, and the clear drops what is left before the base class tears down.
        TClient::Instance().Discount_Server();
        H::Step();
        TEventArgs::EventQueue().clear();
        ShellTest::TearDown();
    }

    // Loading is followed by one frame, so callers can look up the scene's objects as soon as this
    // returns.
    void Load_Title() {
        engine::SceneManager::LoadScene(TTitle_Scene::kScene);
        H::Step();
    }

    std::optional<test_support::FrameServer::Message> Expect(const std::string& job_id) {
        return server.Expect(job_id);
    }
    void Run(double seconds) { server.Run(seconds); }
    // Counts over the same log that the tests empty with sent.clear(), so a count covers what was
    // sent since the last clear.
    int Sent(const std::string& job_id) const { return server.Sent(job_id); }

    // Guest sign-in up to the lobby with the area tiles shown.
    void Sign_In_To_Lobby(int chip = 50000) {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would go on clicking in a
        // lobby that never appeared.
        Load_Title();
        ASSERT_TRUE(H::Click(TLogin_Window::Names::GuestPlay_Button));
        ASSERT_TRUE(Expect("TReq_Login"));
        // The id and the nickname come back in the leaderboard header tests. The chip figure goes
        // out twice, here and in the title data, and both replies must agree.
        TRet_Login login;
        login.UID = 77;
        login.NickName = "<color=red>Mei</color>";
        login.Chip = chip;
        server.Send_Record(login);
        ASSERT_TRUE(Expect("TReq_Title_Data"));
        server.Send_Record(test_support::Title_Sample(chip));
        // Time for the area tiles to pop in; tests click them by name straight after this returns.
        Run(2.2);
    }

    // An absent object, or one without a Text, gives "<missing>", so a comparison fails with a
    // readable value instead of dereferencing null.
    static std::string Text_Of(std::string_view name) {
        GameObject* o = H::Find(name);
        return o && o->GetComponent<engine::Text>() ? o->GetComponent<engine::Text>()->text : "<missing>";
    }
    // An object that does not exist counts as inactive, as does one under an inactive parent.
    // EXPECT_FALSE(Active(...)) therefore also holds for a name that is not in the scene.
    static bool Active(std::string_view name) {
        GameObject* o = H::Find(name);
        return o && o->activeInHierarchy();
    }

    test_support::Scene_Server server;
    // An alias of the server's own log, so clearing it resets Sent. It must stay declared after
    // server, because members are initialised in order of declaration.
    std::vector<std::string>& sent = server.sent;
};

TEST_F(TitleSceneTest, AFirstStartShowsTheLoginWindowAndConnectsOnlyWhenTheGuestButtonIsTapped) {
    Load_Title();
    Run(0.5);
    EXPECT_TRUE(TLogin_Window::Is_Active());
    EXPECT_EQ(Text_Of(TLogin_Window::Names::BundleVersion_Text), "Ver:1.0(23)");
    // A connection started by the scene itself would be waiting to be accepted by now; none
    // turning up within 50 ms shows that loading alone does not connect.
    EXPECT_FALSE(server.Accept(50ms));
    EXPECT_FALSE(TTitle_Window::Is_Active());
}

TEST_F(TitleSceneTest, TheGuestPathReachesTheLobbyWithTheServersFigures) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    EXPECT_TRUE(TTitle_Window::Is_Active());
    EXPECT_FALSE(TLogin_Window::Is_Active());
    EXPECT_FALSE(TBusy_Window::Is_Active());
    // Figures are shortened in thousands: the 50000 chips of the sign-in read 50K.
    EXPECT_EQ(Text_Of(TTitle_Window::Names::Chip_Text), "50K");
    EXPECT_EQ(Text_Of(TTitle_Window::Names::Score_Text), "1.25K");
    EXPECT_EQ(Text_Of(TTitle_Window::Names::Rank_Text), "--");
    EXPECT_EQ(Text_Of(TTitle_Window::Names::BundleVersion_Text), "Ver:1.0(23)");
    EXPECT_EQ(music->Track(), "bgm/Cuban_Sandwich");
    EXPECT_EQ(Sent("TReq_Marquee"), 1);
    // The three tiles popped in with their counts and bets; 50K recommends the new players' area.
    for (const char* tile : {"NewPlayer_Button", "ProPlayer_Button", "RichPlayer_Button"})
        EXPECT_TRUE(Active(tile)) << tile;
    GameObject* pro = H::Find("ProPlayer_Button");
    EXPECT_EQ(THelper::GetChild_Component<engine::Text>(pro, "BaseBet_Text", true)->text, "3K / 1.5K");
    EXPECT_EQ(THelper::GetChild_Component<engine::Text>(pro, "Guest_CC_Text", true)->text, "5");
    EXPECT_TRUE(THelper::GetChild_GameObject(H::Find("NewPlayer_Button"), "Recommend_Image", false));
    EXPECT_FALSE(THelper::GetChild_GameObject(pro, "Recommend_Image", false));
    // Railings close off an area the player cannot enter. With 50000 chips the professional area,
    // which needs 15000, is open, while the rich area, which needs 100000, is railed.
    EXPECT_FALSE(THelper::GetChild_GameObject(pro, "Railings_Image", false));
    EXPECT_TRUE(THelper::GetChild_GameObject(H::Find("RichPlayer_Button"), "Railings_Image", false));
}

TEST_F(TitleSceneTest, ARefusedSignInShowsTheServersMessageInsteadOfAHangingSpinner) {
    Load_Title();
    H::Click(TLogin_Window::Names::GuestPlay_Button);
    ASSERT_TRUE(Expect("TReq_Login"));
    TRet_Login refused;
    // The connection stays up and only the reply says no, so this goes through the notice window
    // and not through the lost-connection window of the next test.
    refused.Error = true;
    refused.Error_Message = "此帳號已停用";
    server.Send_Record(refused);
    Run(0.3);
    EXPECT_FALSE(TBusy_Window::Is_Active());
    EXPECT_FALSE(TTitle_Window::Is_Active());
    ASSERT_TRUE(TNoService_Window::Is_Active());
    EXPECT_EQ(TNoService_Window::Instance()->Message_Text->text, "此帳號已停用");
}

TEST_F(TitleSceneTest, ALostConnectionOffersRetryWhichConnectsAndSignsInAgain) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    // Only the connection goes away: the server has to keep listening, since the retry connects to
    // the same port.
    server.Close();
    Run(0.5);
    ASSERT_TRUE(TDiscount_Window::Is_Active());
    EXPECT_EQ(TDiscount_Window::Instance()->Message_Text->text, "連線失敗，重新連線");
    H::Click("Retry_Button");
    ASSERT_TRUE(Expect("TReq_Login"));
    // One connection from the first sign-in and one from the retry. The guest button is not tapped
    // again, so the login request comes from the retry itself.
    EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(TitleSceneTest, ComingBackConnectedShowsTheLobbyAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    // Drops the login made by the helper, so that the count of zero below speaks only for the
    // second load.
    sent.clear();
    Load_Title();
    ASSERT_TRUE(Expect("TReq_Title_Data"));
    EXPECT_FALSE(TLogin_Window::Is_Active());
    EXPECT_TRUE(TTitle_Window::Is_Active());
    EXPECT_EQ(Sent("TReq_Login"), 0);
}

// The area rules at their boundaries: base bets 100 / 1500 / 10000.
TEST_F(TitleSceneTest, EachAreaAdmitsOrRefusesAtItsBoundary) {
    // The new players' area wants more chips than its base bet, so 100 is refused and 101
    // admitted. The other two want at least ten times theirs: 10 x 1500 = 15000 and 10 x 10000 =
    // 100000, both admitted exactly at the figure. The refusal is null for admitted cases and is
    // read only for refused ones.
    struct Case {
        int chip;
        const char* tile;
        bool admitted;
        const char* refusal;
    } cases[] = {
        {100, "NewPlayer_Button", false, "對不起，您擁有的遊戲點數不足參加新手場。"},
        {101, "NewPlayer_Button", true, nullptr},
        {14999, "ProPlayer_Button", false,
         "對不起，您擁有的遊戲點數小於<color=yellow>15K點</color>，不能參加專業場。"},
        {15000, "ProPlayer_Button", true, nullptr},
        {99999, "RichPlayer_Button", false,
         "對不起，您擁有的遊戲點數小於<color=yellow>100K點</color>，不能參加富豪場。"},
        {100000, "RichPlayer_Button", true, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chip) + " " + c.tile);
        // Chips as the server says now; the tiles were drawn with others.
        TUsers::Instance().Owner()->Chip = c.chip;
        sent.clear();
        // One sign-in serves all cases, so each starts by undoing the last: a refusal leaves the
        // notice open, and an admission leaves the area tiles hidden.
        TNoService_Window::Off();
        TTitle_Window::Instance()->Lobby_Plane->Show();
        ASSERT_TRUE(H::Click(c.tile));
        Run(0.2);
        if (c.admitted) {
            // The request and the reply each take real time on the loopback.
            ASSERT_TRUE(server.Run_Until([&] { return Sent("TReq_Room_List") > 0; }));
            EXPECT_EQ(Sent("TReq_Room_List"), 1);
            EXPECT_FALSE(Active("TLobby_Plane"));
            // An empty list is enough to open the grid. The tiles go away with the request, but
            // the grid appears only with this reply.
            server.Send_Record(TRet_Room_List());
            EXPECT_TRUE(server.Run_Until([&] { return Active("TRoom_Plane"); }));
            // Puts the grid away so that the next case can show the tiles again.
            TTitle_Window::Instance()->Room_Plane->Hiden();
        } else {
            EXPECT_EQ(Sent("TReq_Room_List"), 0);
            ASSERT_TRUE(TNoService_Window::Is_Active());
            EXPECT_EQ(TNoService_Window::Instance()->Message_Text->text, c.refusal);
        }
    }
}

TEST_F(TitleSceneTest, TheRoomGridShowsSeatsAndARoomTapPicksItsId) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    H::Click("NewPlayer_Button");
    ASSERT_TRUE(Expect("TReq_Room_List"));
    // Room 41 names two seats, one held by user 7 and one free, marked by 0. Room 42 names no
    // seats at all.
    TRet_Room_List rooms;
    rooms.Room_Data_ary = std::vector<TCmd_Room_Data>(2);
    (*rooms.Room_Data_ary)[0].Room_Id = 41;
    (*rooms.Room_Data_ary)[0].User_ary = std::vector<int>{7, 0};
    (*rooms.Room_Data_ary)[1].Room_Id = 42;
    server.Send_Record(rooms);
    Run(0.3);
    ASSERT_TRUE(Active("TRoom_Plane"));
    // The label reads 01 although the room's id is 41; the id itself is what a tap stores in the
    // client, as checked below.
    EXPECT_EQ(Text_Of("Room_ID_Text"), "01");
    // Seat pictures: occupied, empty, then no data for seats the list does not name.
    TRoom_Button* first = H::Find("Room_Button0")->GetComponent<TRoom_Button>();
    // The sprite follows the seat's entry: user 7 gives sprite 2, a 0 gives sprite 1, and the
    // third seat, beyond the two-entry list, gives sprite 0.
    EXPECT_EQ(first->Guest_Image_ary[0]->sprite, first->Guest_Sprite_ary[2]);
    EXPECT_EQ(first->Guest_Image_ary[1]->sprite, first->Guest_Sprite_ary[1]);
    EXPECT_EQ(first->Guest_Image_ary[2]->sprite, first->Guest_Sprite_ary[0]);
    H::Click("Room_Button1");
    Run(0.1);
    EXPECT_EQ(TClient::Instance().Room_Id, 42);
    // The list holds two rooms, so button 29 has none behind it. The tap must overwrite the 42
    // from the tap before with 0 and not leave it standing.
    H::Click("Room_Button29");
    Run(0.1);
    EXPECT_EQ(TClient::Instance().Room_Id, 0);

    // Back to the areas; a room list still on its way does not bring the grid back.
    H::Click(TTitle_Window::Instance()->Room_Plane->Back_Button->gameObject());
    Run(0.1);
    EXPECT_FALSE(Active("TRoom_Plane"));
    // Plays the late reply: the same list arrives after the player has gone back.
    server.Send_Record(rooms);
    Run(0.3);
    EXPECT_FALSE(Active("TRoom_Plane"));
}

TEST_F(TitleSceneTest, TheChipCountUpRunsFiveSecondsAndASecondGrantTakesItsPlace) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby(1000));
    // Chip is the player's new total, not an amount to add: the text ends at 5K after grants of
    // 3000 and 5000 on top of 1000.
    TRet_Free_Chip grant;
    grant.Chip = 3000;
    server.Send_Record(grant);
    // Halfway through five seconds the text must be strictly between the old and the new total, so
    // neither end is accepted.
    Run(2.5);
    EXPECT_TRUE(Active(TTitle_Window::Names::Chip_Text_Image));
    const std::string halfway = Text_Of(TTitle_Window::Names::Chip_Text);
    EXPECT_NE(halfway, "1K");
    EXPECT_NE(halfway, "3K");
    grant.Chip = 5000;
    server.Send_Record(grant);
    // This is 6.5 seconds after the first grant and 4 after the second. Had the first count-up
    // kept running, its end at five seconds would already have switched the image off.
    Run(4.0);
    EXPECT_TRUE(Active(TTitle_Window::Names::Chip_Text_Image)); // the second count-up still runs
    // Brings the second count-up to 5.5 seconds, just past its end.
    Run(1.5);
    EXPECT_FALSE(Active(TTitle_Window::Names::Chip_Text_Image));
    EXPECT_EQ(Text_Of(TTitle_Window::Names::Chip_Text), "5K");
}

TEST_F(TitleSceneTest, TheMarqueeShowsPushedLinesFirstThenCyclesTheStandingOnes) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    // The standing lines are sent before the pushed one, so seeing the pushed one first shows that
    // it takes precedence and not that it arrived earlier.
    TRet_Marquee standing;
    standing.Marquee_ary = std::vector<TMarquee>{{1, "一"}, {2, "二"}};
    server.Send_Record(standing);
    TEvent_Marquee pushed;
    pushed.Marquee = TMarquee{900, "恭喜"};
    server.Send_Record(pushed);
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        // One sample for each line's turn on screen. The pushed line is seen once and then gone,
        // while the standing pair repeats.
        Run(10);
        seen.push_back(Text_Of(TMarquee_Panel::Names::Marquee_Text));
    }
    // The first line went up before the replies arrived (the built-in one).
    EXPECT_EQ(seen, (std::vector<std::string>{"恭喜", "一", "二", "一", "二"}));
}

TEST_F(TitleSceneTest, TheLeaderboardAsksOnlyForTheRowsItShowsAndOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    H::Click(TTitle_Window::Names::LeaderBoard_Button);
    ASSERT_TRUE(Expect("TReq_LeaderBoard"));
    // Only the board's totals are sent; the test never answers the row requests. The unchanged
    // count after scrolling back therefore shows that a row is marked as asked for when the
    // request goes out, not when its data arrives.
    TRet_LeaderBoard board;
    board.Total_LeaderBoard_User_Count = 10000;
    board.Idx = 3;
    board.Score = 900;
    server.Send_Record(board);
    Run(0.5);
    ASSERT_TRUE(TLeaderBoard_Window::Is_Active());
    EXPECT_FALSE(TTitle_Window::Is_Active());
    const int first_screen = Sent("TReq_LeaderBoard_Data");
    EXPECT_GT(first_screen, 0);
    EXPECT_LT(first_screen, 10);
    auto* list = H::Find("Scroller")->GetComponent<engine::ListView>();
    // Cells are reused: ten thousand rows need only about as many cells as fit on the screen.
    EXPECT_LT(list->createdCellCount(), 12);
    // Down and back up: new rows are asked for once, the first ones not again.
    list->SetScrollPosition(5000);
    Run(0.2);
    const int after_scroll = Sent("TReq_LeaderBoard_Data");
    EXPECT_GT(after_scroll, first_screen);
    list->SetScrollPosition(0);
    Run(0.2);
    EXPECT_EQ(Sent("TReq_LeaderBoard_Data"), after_scroll);

    // Closing goes back to the lobby, which asks for the title data again.
    sent.clear();
    H::Click(TLeaderBoard_Window::Names::Close_Button);
    ASSERT_TRUE(Expect("TReq_Title_Data"));
    EXPECT_FALSE(TLeaderBoard_Window::Is_Active());
    EXPECT_TRUE(TTitle_Window::Is_Active());
}

// The place counts from zero, so 3 is shown as 4th. With the 20 rows announced by the test the
// last place is 19, which makes 20 the first value past the rows.
struct Header_Case {
    // Becomes the end of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    int idx; // the player's place in the reply
    const char* rank;
    const char* score;
    bool unranked;
};

class TitleSceneHeader : public TitleSceneTest, public ::testing::WithParamInterface<Header_Case> {};

TEST_P(TitleSceneHeader, ShowsThePlayersPlaceOrThatThePlayerIsNotRankedYet) {
    const Header_Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    H::Click(TTitle_Window::Names::LeaderBoard_Button);
    ASSERT_TRUE(Expect("TReq_LeaderBoard"));
    TRet_LeaderBoard board;
    board.Total_LeaderBoard_User_Count = 20;
    board.Idx = c.idx;
    board.UId = 77;
    board.NickName = "<color=red>Mei</color>";
    // The score is 900 in every case, so the blank score expected for an unranked player comes
    // from the place and not from a missing figure.
    board.Score = 900;
    server.Send_Record(board);
    Run(0.5);
    ASSERT_TRUE(TLeaderBoard_Window::Is_Active());
    auto* list = H::Find("Scroller")->GetComponent<engine::ListView>();
    // The header is the first active cell. The cast gives null if a row of another kind stands
    // there, which the ASSERT catches before its fields are read.
    auto* header = dynamic_cast<TLeaderBoard_Title_CellView*>(list->activeCells().at(0));
    ASSERT_TRUE(header);
    // Never an empty frame: the player's picture, name and id either way.
    EXPECT_TRUE(header->Data_Group->activeSelf());
    EXPECT_FALSE(header->Busy_Image->gameObject()->activeSelf());
    EXPECT_EQ(header->Your_Lebel_Text->text, "你的成績排名:");
    EXPECT_EQ(header->NickName_Text->text, "<color=red>Mei</color>");
    EXPECT_EQ(header->ID_Text->text, "Id:77");
    EXPECT_EQ(header->Rank_Text->text, c.rank);
    EXPECT_EQ(header->Score_Text->text, c.score);
    // The text is set in both cases, so only the object's active state tells ranked from unranked.
    EXPECT_EQ(header->Unranked_Text->gameObject()->activeSelf(), c.unranked);
    EXPECT_EQ(header->Unranked_Text->text, "尚未上榜");
}

// The server sends -1 for a player without a place; a place past the rows
// is none either.
INSTANTIATE_TEST_SUITE_P(Places, TitleSceneHeader,
                         ::testing::Values(Header_Case{"Ranked", 3, "4th", "900", false},
                                           Header_Case{"NoPlace", -1, "-", "", true},
                                           Header_Case{"PastTheRows", 20, "-", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleSceneTest, TheBackKeyAsksOnceAndCancelClosesTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(Sign_In_To_Lobby());
    // The key press alone may only raise the question; leaving is up to the answer, and this test
    // answers with Cancel.
    H::Back();
    Run(0.1);
    ASSERT_TRUE(TMessage_Window::Is_Active());
    EXPECT_EQ(TMessage_Window::Instance()->Message_Text->text, "離開遊戲?");
    H::Click("Cancel_Button");
    Run(0.1);
    EXPECT_FALSE(TMessage_Window::Is_Active());
}

} // namespace
