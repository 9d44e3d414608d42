/*
 * Runs the lobby client against a loopback server: a test sends a request and reads it on the
 * server side, or has the server deliver replies, then checks the client's figures, the shared
 * user, marquee and leaderboard stores, and the events raised. The client and these stores are
 * single instances that outlive a test, so tests compare with values they set or captured
 * themselves. Records are handled in the order sent, which lets a later reply mark the point where
 * earlier ones are done.
 */
#include "lobby/TTitle_Client.h"

#include "lobby/Loopback_Session.h"
#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TMarquees.h"
#include "lobby/TTitle_Cmds.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

class TTitleClientTest : public test_support::Loopback_Session {
protected:
    void SetUp() override {
        Lobby(); // registered before the first lobby message arrives
        Loopback_Session::SetUp();
    }
    static TTitle_Client& Lobby() { return TTitle_Client::Instance(); }
};

// Builds a title reply in which the figures differ from one another, so that a value copied into
// the wrong field shows. The chips are a parameter because the tests need to tell several replies
// apart.
TRet_Title_Data Title_Data(int chip) {
    TRet_Title_Data t;
    t.Chip = chip;
    t.Score = 40;
    t.Rank = 3;
    t.NewPlayer_Guest_CC = 11;
    t.NewPlayer_Base_Bet = 100;
    t.ProPlayer_Guest_CC = 12;
    t.ProPlayer_Base_Bet = 1000;
    t.RichPlayer_Guest_CC = 13;
    t.RichPlayer_Base_Bet = 10000;
    t.Free_Chip = 2000;
    return t;
}

// Builds a room list reply. The first seat of a room holds ten times its id, so room 32 carries
// {320, 0, 0, 0} and a seat list can be traced to its room.
TRet_Room_List Room_List(bool user_data, int chip, int score, int rank, std::vector<int> room_ids) {
    TRet_Room_List r;
    r.Get_User_Data = user_data;
    r.Chip = chip;
    r.Score = score;
    r.Rank = rank;
    // Makes the array present before anything is pushed: with no ids the reply carries an empty
    // list, which is not the same as an absent one.
    r.Room_Data_ary.emplace();
    for (int id : room_ids) {
        r.Room_Data_ary->push_back(TCmd_Room_Data{id, std::vector<int>{id * 10, 0, 0, 0}});
    }
    return r;
}

TEST_F(TTitleClientTest, TitleDataPlayerCountsAndRoomListsKeepTheFiguresAndTheOwnersChips) {
    Lobby().Req_Title_Data();
    ASSERT_TRUE(FServer.Read_Record<TReq_Title_Data>());
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Title_Data, Title_Data(2500)));
    EXPECT_EQ(Owner().Chip, 2500);
    EXPECT_EQ(Lobby().Score, 40);
    EXPECT_EQ(Lobby().Rank, 3);
    EXPECT_EQ(Lobby().NewPlayer_Guest_CC, 11);
    EXPECT_EQ(Lobby().ProPlayer_Base_Bet, 1000);
    EXPECT_EQ(Lobby().RichPlayer_Base_Bet, 10000);
    EXPECT_EQ(Lobby().Free_Chip, 2000);

    Lobby().Req_Player_CC();
    ASSERT_TRUE(FServer.Read_Record<TReq_Player_CC>());
    TRet_Player_CC cc;
    cc.NewPlayer_Guest_CC = 21;
    cc.ProPlayer_Guest_CC = 22;
    cc.RichPlayer_Guest_CC = 23;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Player_CC, cc));
    EXPECT_EQ(Lobby().NewPlayer_Guest_CC, 21);
    EXPECT_EQ(Lobby().ProPlayer_Guest_CC, 22);
    EXPECT_EQ(Lobby().RichPlayer_Guest_CC, 23);
    EXPECT_EQ(Lobby().NewPlayer_Base_Bet, 100); // the counts only

    // Without user data the list replaces the rooms and nothing else.
    Client().Area_Id = 2;
    Lobby().Req_Room_List(false);
    auto req = FServer.Read_Record<TReq_Room_List>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Area_Id, 2);
    EXPECT_FALSE(req->Get_User_Data);
    // The chips, score and rank of 1 differ from the 2500, 40 and 3 already held, so copying them
    // despite the false flag would show below.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Room_List, Room_List(false, 1, 1, 1, {31, 32})));
    EXPECT_EQ(Owner().Chip, 2500);
    EXPECT_EQ(Lobby().Score, 40);
    EXPECT_EQ(Lobby().Rank, 3);
    ASSERT_TRUE(Lobby().Room_Data_ary);
    ASSERT_EQ(Lobby().Room_Data_ary->size(), 2u);
    EXPECT_EQ((*Lobby().Room_Data_ary)[1].Room_Id, 32);
    EXPECT_EQ((*Lobby().Room_Data_ary)[1].User_ary, (std::vector<int>{320, 0, 0, 0}));

    Lobby().Req_Room_List(true);
    req = FServer.Read_Record<TReq_Room_List>();
    ASSERT_TRUE(req);
    EXPECT_TRUE(req->Get_User_Data);
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Room_List, Room_List(true, 3000, 41, 2, {33})));
    EXPECT_EQ(Owner().Chip, 3000);
    EXPECT_EQ(Lobby().Score, 41);
    EXPECT_EQ(Lobby().Rank, 2);
    ASSERT_EQ(Lobby().Room_Data_ary->size(), 1u);

    // An absent list leaves no rooms.
    TRet_Room_List none;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Room_List, none));
    EXPECT_FALSE(Lobby().Room_Data_ary);
}

TEST_F(TTitleClientTest, TheLastReplyWinsForTheOwnersChips) {
    // Both replies are queued before one Update, so no frame comes between them. Title data comes
    // second and wins: chips go 4000 then 4100, score 50 then 40. The list of events can be
    // compared whole because signing in ended by clearing it.
    ASSERT_NO_FATAL_FAILURE(Send_In_One_Frame(Room_List(true, 4000, 50, 1, {1}), Title_Data(4100)));
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Ret_Room_List, IDs::Ret_Title_Data}));
    EXPECT_EQ(Owner().Chip, 4100);
    EXPECT_EQ(Lobby().Score, 40);

    // The same pair in the opposite order, so the result depends on arrival and not on the kind of
    // reply: now the room list's 4300 and 51 stay.
    ASSERT_NO_FATAL_FAILURE(Send_In_One_Frame(Title_Data(4200), Room_List(true, 4300, 51, 1, {1})));
    EXPECT_EQ(Owner().Chip, 4300);
    EXPECT_EQ(Lobby().Score, 51);
}

TEST_F(TTitleClientTest, RequestsEchoedByTheServerAreDecodedButChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Title_Data, Title_Data(2500)));
    TReq_Room_List rooms;
    rooms.Area_Id = 3;
    rooms.Get_User_Data = true;
    TReq_Free_Chip free_chip;
    free_chip.Type = 1;
    TReq_Update_LeaderBoard score;
    score.Score = 99;
    // Captured rather than assumed, since the lobby instance may carry a value from an earlier
    // test.
    const int old_chip = Lobby().Old_Chip;
    test_support::LogCapture log;
    Clear_Events();
    // The closing reply is the one record here that raises an event. Once it arrives the five
    // requests before it have been handled, so the checks below do not run too early.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Update_LeaderBoard, TReq_Title_Data(), rooms, free_chip, score,
                                    TReq_Marquee(), TRet_Update_LeaderBoard()));
    EXPECT_EQ(Event_Ids(), std::vector<IDs>{IDs::Ret_Update_LeaderBoard});
    EXPECT_FALSE(log.Contains("TBase_Cmd:==null")); // the decoder knows every request
    EXPECT_EQ(Owner().Chip, 2500);
    EXPECT_EQ(Lobby().Score, 40);
    EXPECT_EQ(Lobby().Old_Chip, old_chip);
}

TEST_F(TTitleClientTest, FreeChipsKeepTheChipsBeforeTheGrantForTheTitleWindow) {
    Lobby().Req_Free_Chip(1);
    const auto req = FServer.Read_Record<TReq_Free_Chip>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Type, 1);
    TRet_Free_Chip ret;
    // The reply carries the new total, not the amount granted: 10000 is kept as the old figure and
    // 12000 becomes the current one.
    ret.Chip = Owner_Chip + 2000;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Free_Chip, ret));
    EXPECT_EQ(Lobby().Old_Chip, Owner_Chip);
    EXPECT_EQ(Owner().Chip, Owner_Chip + 2000);
}

TEST_F(TTitleClientTest, MarqueeCatchUpAsksForLinesNewerThanTheHighestHeld) {
    TMarquees& marquees = TMarquees::Instance();
    // The store is shared by the whole process; a line left over from another test would make the
    // first request ask from its id instead of 0.
    ASSERT_TRUE(marquees.System_Items().empty());
    Lobby().Req_Marques();
    auto req = FServer.Read_Record<TReq_Marquee>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Id, 0);

    TRet_Marquee lines;
    lines.Marquee_ary = std::vector<TMarquee>{{3, "歡迎"}, {7, "每天領點數"}};
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Marquee, lines));
    Lobby().Req_Marques();
    req = FServer.Read_Record<TReq_Marquee>();
    ASSERT_TRUE(req);
    // The highest id of the lines held, 3 and 7, not their number.
    EXPECT_EQ(req->Id, 7);
    ASSERT_NE(marquees.Get(3), nullptr);
    EXPECT_EQ(marquees.Get(3)->Text, "歡迎");

    // No array adds nothing but still answers; pushed lines go to the
    // lines shown once, never to the standing ones.
    TEvent_Marquee push;
    push.Marquee = TMarquee{0, "恭喜 阿明 胡了 12 台！"};
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Marquee, TRet_Marquee(), push, TEvent_Marquee()));
    // The delivery above returns at the first pushed line, while the empty push behind it may
    // still be on its way. Waiting for this later reply ensures that both pushes have been handled
    // before the events and lists are compared.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Update_LeaderBoard, TRet_Update_LeaderBoard())); // a marker
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Ret_Marquee, IDs::Event_Marquee, IDs::Event_Marquee,
                                             IDs::Ret_Update_LeaderBoard}));
    EXPECT_EQ(marquees.System_Items().size(), 2u);
    // The push without a marquee raised its event but added no line.
    ASSERT_EQ(marquees.Temp_Items().size(), 1u);
    EXPECT_EQ(marquees.Temp_Items().front().Text, "恭喜 阿明 胡了 12 台！");
    EXPECT_EQ(marquees.Get_Max_Id(), 7);
}

// Builds a leaderboard reply for the signed-in player. An own_idx of -1 means not on the board.
// The score of 5000000000 does not fit in 32 bits, so a narrowing anywhere on the way would show.
TRet_LeaderBoard Board(int total, int own_idx) {
    TRet_LeaderBoard b;
    b.Total_LeaderBoard_User_Count = total;
    b.Idx = own_idx;
    b.UId = test_support::Loopback_Session::Owner_Id;
    b.NickName = "阿明";
    b.Image_No = 2;
    b.Chip = 9100;
    b.Score = 5000000000LL;
    b.Update_DateTime = "2026-12-22 10:00:00";
    return b;
}

TEST_F(TTitleClientTest, LeaderboardRowsAreFilledOnePlaceAtATimeWithinTheTotal) {
    TLeaderBoard_Datas& board = TLeaderBoard_Datas::Instance();
    test_support::LogCapture log;
    Lobby().Req_LeaderBoard();
    ASSERT_TRUE(FServer.Read_Record<TReq_LeaderBoard>());
    // Lowered by hand so that the check below proves the reply raised it.
    board.Update_Total_CC_Flag = false;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard, Board(3, 1)));
    EXPECT_EQ(board.Total_CC(), 3);
    EXPECT_TRUE(board.Update_Total_CC_Flag);
    const auto own = board.Owner_LeaderBoard_User_Data;
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Idx, 1);
    EXPECT_EQ(own->Flag, TLeaderBoard_Data::Filled);
    EXPECT_EQ(own->User_Data, &Owner()); // the directory's own record, updated
    EXPECT_EQ(Owner().Chip, 9100);
    EXPECT_EQ(own->Score, 5000000000LL);
    EXPECT_EQ(own->Update_DateTime, "2026-12-22 10:00:00");

    // With a total of 3 the valid places are 0 to 2; asking for one outside gives null instead of
    // creating a row.
    EXPECT_EQ(board.Get_By_Idx(-1), nullptr);
    EXPECT_EQ(board.Get_By_Idx(3), nullptr);
    const auto first = board.Get_By_Idx(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Flag, TLeaderBoard_Data::Not_Requested);
    first->Flag = TLeaderBoard_Data::Requested; // what the list page does when it asks
    Lobby().Req_LeaderBoard_Data(0);
    const auto req = FServer.Read_Record<TReq_LeaderBoard_Data>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Idx, 0);

    TRet_LeaderBoard_Data row;
    row.Idx = 0;
    row.UId = 8001;
    row.NickName = "老王";
    row.Chip = 777000;
    row.Score = 12;
    TRet_LeaderBoard_Data outside = row;
    // Place 3 is the first one past the end, and the new user id lets the test see whether a
    // rejected row still reaches the user directory.
    outside.Idx = 3;
    outside.UId = 8002;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard_Data, row));
    EXPECT_EQ(FEvents.back().Get<int>("Idx"), 0);
    // The reply fills the row object already handed out, so a holder of the pointer sees the data
    // without asking again.
    EXPECT_EQ(first->Flag, TLeaderBoard_Data::Filled);
    ASSERT_NE(first->User_Data, nullptr);
    EXPECT_EQ(first->User_Data->NickName, "老王");
    EXPECT_EQ(TUsers::Instance().Get(8001), first->User_Data);

    // A row outside the total changes nothing; its reply still ends in an event.
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard_Data, outside));
    EXPECT_EQ(FEvents.back().Get<int>("Idx"), 3);
    // The player's own row at place 1 and the requested one at place 0.
    EXPECT_EQ(board.Rows().size(), 2u);
    EXPECT_EQ(TUsers::Instance().Get(8002), nullptr);
    EXPECT_TRUE(log.Contains("TRet_LeaderBoard_Data: place 3 is outside the 3 rows"));

    // A new total discards the cached rows; a player off the board has no row.
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard, Board(2, -1)));
    EXPECT_EQ(board.Owner_LeaderBoard_User_Data, nullptr);
    EXPECT_TRUE(board.Rows().empty());
    const auto again = board.Get_By_Idx(0);
    ASSERT_TRUE(again);
    // The old row is still held through first, so its address cannot have been reused and the
    // comparison really proves a new object.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->Flag, TLeaderBoard_Data::Not_Requested); // asked for again
    EXPECT_EQ(first->User_Data->NickName, "老王");            // a cell's old row is still alive

    Clear_Events();
    // With no rows at all, even an own place of 0 lies outside the total, so the player gets no
    // row.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard, Board(0, 0)));
    EXPECT_EQ(board.Owner_LeaderBoard_User_Data, nullptr);
    EXPECT_EQ(board.Get_By_Idx(0), nullptr);
}

} // namespace
