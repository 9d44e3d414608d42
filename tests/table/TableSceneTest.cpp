// The table scene against a loopback frame server: entering and the waiting
// room, the deal, discarding by a tap on the own hand, the claim menu, the two
// fours choice, and numbers from the server outside their ranges, driven by
// clicks on named objects.
#include "../shell/ShellFixture.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "shell/TPlay_Game_Window.h"
#include "support/Scene_Server.h"
#include "table/TDesk_Plane.h"
#include "table/THandPa.h"
#include "table/TTessaro_Client.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Scene.h"
#include "table/TWait_Join_Window.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GameObject;
using namespace std::chrono_literals;
using State = TTessaro_GameState;

constexpr int kOwner = 7;

class TableSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TEventArgs::EventQueue().clear();
        std::ofstream(folder / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder;
        flags.Port = std::to_string(server.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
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
        TEvent_Wait_Join wait;
        wait.Player_ary = Players({1, 2, 3, 4, 5, 6, 7}, false);
        wait.TimeOut = 20;
        wait.TimeOut_Max = 30;
        server.Send_Record(wait);
        Run(0.8);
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

} // namespace
