/*
 * Drives the table client over a loopback connection: a test server sends records, the client
 * decodes them, updates its users, seats and table values and raises an event, and the tests check
 * both the state and the order of events. Requests go the other way and are read back at the
 * server. The client is one shared instance, so a test first sends a message that sets the state
 * it relies on. Malformed seat lists must leave everything as it was, and chips seen at a seat
 * must reach the user directory.
 */
#include "table/TTessaro_Client.h"

#include "lobby/Loopback_Session.h"
#include "support/LogCapture.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The session's own user, whose directory record is Owner().
constexpr int Me = test_support::Loopback_Session::Owner_Id;
// Ids above zero are people and 0 is a computer player, so these two must differ from each other
// and from the owner's id.
constexpr int Other = 602;
constexpr int Third = 603;

// A user as the server describes one; only the id, name and chips matter to these tests.
TCmd_User User(int id, const char* nick, int chip) {
    TCmd_User u;
    u.Id = id;
    u.NickName = nick;
    u.Chip = chip;
    u.Image_No = 3;
    return u;
}

// A seat that fits the table: seven face-down codes, no melds, two banker points.
TCmd_Player Seat(int id, int chip = 1000) {
    TCmd_Player p;
    p.Id = id;
    p.Chip = chip;
    // The code -1 is a face-down piece. Seven is the most a hand may hold without a drawn piece.
    p.HandPa_ary = std::vector<int>(7, -1);
    // The list needs exactly two entries when it is present, even if both are zero.
    p.HuTai_Banker_ary = std::vector<int>{0, 0};
    return p;
}

// Other, me and two computer players.
std::vector<TCmd_Player> Seats() {
    // The local player sits at index 1, and many checks below read Player_List[1] or change seat 1
    // because of it.
    return {Seat(Other), Seat(Me), Seat(0), Seat(0)};
}

// Builds any record that carries the whole table. The type must be named by the caller, since no
// argument gives it away; fields of a single kind of message are set on the result afterwards.
template <class R> R Table(int chess_idx, int player_no, std::vector<TCmd_Player> seats = Seats()) {
    R t;
    t.Player_ary = std::move(seats);
    // The fixed values from here on are what the round test looks for in the client later.
    t.Round = 5;
    t.Banker_CC = 1;
    t.Chess_Idx = chess_idx;
    t.Chess_End = 56;
    t.PlayerNo = player_no;
    t.SeaPa_ary = std::vector<int>{3, 9};
    return t;
}

// Reduces a user list to its ids, in order, so that one comparison covers members, order and
// duplicates.
std::vector<int> Ids(const std::vector<TUser*>& users) {
    std::vector<int> ids;
    for (const TUser* u : users) {
        ids.push_back(u->Id);
    }
    return ids;
}

// Adds the table client to the loopback session. Its state outlives a single test, as the instance
// is shared by the whole process.
class TTessaroClientTest : public test_support::Loopback_Session {
protected:
    void SetUp() override {
        Table_Client(); // registered before the first table message arrives
        Loopback_Session::SetUp();
    }
    static TTessaro_Client& Table_Client() { return TTessaro_Client::Instance(); }
    // Sends the record and a test reply after it; true when the test reply's
    // event arrives, so that everything before it has been handled.
    template <class R> bool Handled(const R& record) {
        // Old events go first, so what is found afterwards was raised by this record or the test
        // reply. A failed send ends the chain at once instead of waiting for a reply that cannot
        // come.
        Clear_Events();
        return FServer.Send_Record(record) && FServer.Send_Record(TRet_Test()) && Until(IDs::Ret_Test);
    }
};

TEST_F(TTessaroClientTest, EnteringWaitingAndStartingKeepTheRoomsUsersAndSeats) {
    ASSERT_NO_FATAL_FAILURE(
        Deliver(IDs::Event_Start_Game, TEvent_Start_Game())); // the last table's leftovers
    Client().Area_Id = 1;
    Client().Room_Id = 0;
    // The request takes no arguments: area and room are read from the session client, which is why
    // both are set just before.
    Table_Client().Req_Enter_Room();
    const auto req = FServer.Read_Record<TReq_Enter_Room>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Area_Id, 1);
    EXPECT_EQ(req->Room_Id, 0);

    // Seats are filled in on purpose, so that the empty list after entering proves that the reply
    // cleared them.
    TEvent_Wait_Join leftover;
    leftover.Player_ary = Seats();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Wait_Join, leftover));
    ASSERT_EQ(Table_Client().Player_List.size(), 4u);

    TRet_Enter_Room enter;
    enter.Room_Id = 7;
    enter.Base_Bet = 100;
    enter.User_ary = std::vector<TCmd_User>{User(Me, "阿明", 9000), User(Other, "老王", 800)};
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Enter_Room, enter));
    // The room number in the reply, 7, replaces the 0 that was asked for.
    EXPECT_EQ(Client().Room_Id, 7);
    EXPECT_EQ(Table_Client().Base_Bet, 100);
    EXPECT_EQ(Ids(Table_Client().User_List), (std::vector<int>{Me, Other}));
    // Comparing addresses shows that the list points into the user directory, so a change of chips
    // there is seen here without copying.
    EXPECT_EQ(Table_Client().User_List[0], &Owner()); // the directory's own record
    EXPECT_EQ(Owner().Chip, 9000);
    EXPECT_EQ(TUsers::Instance().Get(Other)->NickName, "老王");
    EXPECT_TRUE(Table_Client().Player_List.empty());
    EXPECT_FALSE(Table_Client().Is_Join_Game());

    // The same user entering twice is listed once.
    TEvent_Enter_Room arrive;
    arrive.User = User(Third, "小美", 500);
    TEvent_Leave_Room leave;
    leave.UId = Other;
    leave.Message = "再見";
    TEvent_Leave_Room stranger;
    stranger.UId = 999;
    Clear_Events();
    // Two arrivals of the same user and one departure are sent together; the wait is for the last
    // one's event, so all three have been handled when the lists are checked.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Leave_Room, arrive, arrive, leave));
    EXPECT_EQ(Ids(Table_Client().User_List), (std::vector<int>{Me, Third}));
    EXPECT_EQ(Find(IDs::Event_Leave_Room)->Get<int>("UId"), Other);
    EXPECT_EQ(Find(IDs::Event_Leave_Room)->Get<std::string>("Message"), "再見");
    Clear_Events();
    // Someone who is not in the room leaves: the list stays as it is, but the event is raised all
    // the same. Its message is absent, because the record had none.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Leave_Room, stranger));
    EXPECT_EQ(Ids(Table_Client().User_List), (std::vector<int>{Me, Third}));
    EXPECT_EQ(Find(IDs::Event_Leave_Room)->Get<std::string>("Message"), std::nullopt);

    TEvent_Wait_Join wait;
    wait.User_ary = std::vector<TCmd_User>{User(Me, "阿明", 9000), User(Third, "小美", 500)};
    // The local player comes second here, so Get_PlayerNo must answer 1. An id without a seat
    // gives -1.
    wait.Player_ary = std::vector<TCmd_Player>{Seat(Third, 500), Seat(Me, 9000), Seat(0), Seat(0)};
    wait.TimeOut = 12;
    wait.TimeOut_Max = 30;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Wait_Join, wait));
    EXPECT_EQ(Ids(Table_Client().User_List), (std::vector<int>{Me, Third}));
    EXPECT_FLOAT_EQ(Table_Client().TimeOut, 12.0f);
    EXPECT_FLOAT_EQ(Table_Client().TimeOut_Max, 30.0f);
    EXPECT_TRUE(Table_Client().Is_Join_Game());
    EXPECT_EQ(Table_Client().Get_PlayerNo(Me), 1);
    EXPECT_EQ(Table_Client().Get_PlayerNo(Other), -1);
    // The pointer leads into Player_List itself and not to a copy, so it should not be held across
    // a message that replaces the list.
    EXPECT_EQ(Table_Client().Get_Cmd_Player(Third), &Table_Client().Player_List[0]);

    Table_Client().Req_Start_Game();
    ASSERT_TRUE(FServer.Read_Record<TReq_Start_Game>());
    TEvent_Start_Game start;
    start.User_ary = wait.User_ary;
    start.Player_ary = wait.Player_ary;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Start_Game, TRet_Start_Game(), start));
    // The reply to the request and the announcement to the table are two events, raised in the
    // order they were sent.
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Ret_Start_Game, IDs::Event_Start_Game}));
    EXPECT_EQ(Table_Client().Player_List.size(), 4u);
}

// A server that keeps announcing users (new ones, or the same one again)
// leaves a room's list at its cap, each user listed once.
TEST_F(TTessaroClientTest, AFloodOfArrivalsListsEachUserOnceUpToTheCap) {
    TRet_Enter_Room enter;
    enter.User_ary = std::vector<TCmd_User>{User(Me, "阿明", 9000)};
    ASSERT_TRUE(Handled(enter));
    TEvent_Enter_Room arrive;
    // 300 arrivals of 100 different users. The first round tries to fill the list and the other
    // two try to list the same people again.
    for (int round = 0; round < 3; ++round) {
        for (int id = 1000; id < 1100; ++id) {
            arrive.User = User(id, "客", 100);
            ASSERT_TRUE(FServer.Send_Record(arrive));
        }
    }
    // The arrivals were sent without waiting, so this is what makes sure they have all been
    // handled before the list is read.
    ASSERT_TRUE(Handled(TRet_Test()));
    const auto ids = Ids(Table_Client().User_List);
    ASSERT_EQ(ids.size(), TTessaro_Client::kMax_User_List);
    // The owner, who came first, is still in front: at the cap newcomers are turned away and
    // nobody already listed is pushed out.
    EXPECT_EQ(ids.front(), Me);
    // A set drops duplicates, so equal sizes mean that no id appears twice.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(TTessaroClientTest, ARoundFromTheDealToTheRoundOverKeepsTheWholeTable) {
    // A discard of the last round, then the deal: the deal clears the discard.
    auto earlier = Table<TEvent_PutPa>(30, 0);
    earlier.PutPa = 4;
    earlier.TenPa = true;
    auto deal = Table<TEvent_Start_Round>(16, 1);
    // The user list gives the local player 100 chips and the seat gives 200. The seat's number is
    // applied last, so the directory must end at 200.
    deal.User_ary = std::vector<TCmd_User>{User(Other, "老王", 800), User(Me, "阿明", 100)};
    deal.Player_ary = std::vector<TCmd_Player>{Seat(Other, 800), Seat(Me, 200), Seat(0), Seat(0)};
    deal.Dice_ary = std::vector<int>{0, 5, 2};
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Start_Round, earlier, deal));
    EXPECT_EQ(Table_Client().PutPa, 0);
    EXPECT_TRUE(Table_Client().TenPa); // only a discard changes it
    EXPECT_EQ(Table_Client().Round, 5);
    EXPECT_EQ(Table_Client().BankerNo(), 1);
    EXPECT_EQ(Table_Client().Banker_CC, 1);
    EXPECT_EQ(Table_Client().Chess_Idx, 16);
    EXPECT_EQ(Table_Client().Chess_End, 56);
    EXPECT_EQ(Table_Client().PlayerNo, 1);
    EXPECT_EQ(Table_Client().Dice_ary, (std::vector<int>{0, 5, 2}));
    EXPECT_EQ(Table_Client().SeaPa_ary, (std::vector<int>{3, 9}));
    EXPECT_EQ(Owner().Chip, 200); // the seat's chips follow the user's

    // My draw, then my turn with what I may declare.
    std::vector<TCmd_Player> drawn = Seats();
    // The flag marks a drawn piece. Eight codes are allowed only with it; without it the whole
    // message would be dropped.
    drawn[1].HandPa = true;
    drawn[1].HandPa_ary = std::vector<int>{1, 2, 3, 4, 5, 6, 7, 14};
    auto draw = Table<TEvent_GetPa>(17, 1, drawn);
    // This record brings no seat list, and the client must then keep the seats of the draw before
    // it. Its event goes by a different name, Event_Want_PutPa.
    TEvent_Wait_PutPa turn;
    turn.User_ary = std::vector<TCmd_User>{User(Other, "老王", 800), User(Me, "阿明", 200)};
    turn.Round = 5;
    turn.Chess_Idx = 17;
    turn.Chess_End = 56;
    turn.PlayerNo = 1;
    turn.SeaPa_ary = std::vector<int>{3, 9};
    turn.TimeOut = 15;
    turn.Can_AGun = true;
    turn.Can_GMo = true;
    turn.Can_TenPa = true;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Want_PutPa, draw, turn));
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Event_GetPa, IDs::Event_Want_PutPa}));
    EXPECT_EQ(Table_Client().Player_List[1].HandPa_ary, drawn[1].HandPa_ary); // the turn keeps the seats
    EXPECT_TRUE(Table_Client().Player_List[1].HandPa);
    EXPECT_FLOAT_EQ(Table_Client().TimeOut, 15.0f);
    EXPECT_TRUE(Table_Client().Can_AGun && Table_Client().Can_GMo && Table_Client().Can_TenPa);
    // Declarations the record does not mention must read as false and not keep a value from an
    // earlier message.
    EXPECT_FALSE(Table_Client().Can_Gun || Table_Client().Can_Eat || Table_Client().Can_Pon ||
                 Table_Client().Can_Hu);
    EXPECT_TRUE(Table_Client().Is_Have_Menu());

    // The arguments go out unchanged: piece 14, declared ready.
    Table_Client().Req_PutPa(14, true);
    const auto put = FServer.Read_Record<TReq_PutPa>();
    ASSERT_TRUE(put);
    EXPECT_EQ(put->PutPa, 14);
    EXPECT_TRUE(put->TenPa);

    // My discard, a claim offer to me on the next discard, then a triple.
    auto discard = Table<TEvent_PutPa>(17, 1);
    discard.PutPa = 14;
    discard.TenPa = false;
    discard.SeaPa_ary = std::vector<int>{3, 9, 14};
    // An offer carries only the time and the choices, so the table values checked below come from
    // the discard sent just before it.
    TEvent_Menu offer;
    offer.TimeOut = 8;
    offer.Can_Pon = true;
    offer.Can_Hu = true;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Menu, discard, offer));
    EXPECT_EQ(Table_Client().PutPa, 14);
    EXPECT_FALSE(Table_Client().TenPa);
    EXPECT_EQ(Table_Client().SeaPa_ary, (std::vector<int>{3, 9, 14}));
    // All three were true during the turn, so a flag that was merely left alone would show up
    // here.
    EXPECT_FALSE(Table_Client().Can_AGun); // never offered on a discard
    EXPECT_FALSE(Table_Client().Can_GMo);
    EXPECT_FALSE(Table_Client().Can_TenPa);
    EXPECT_TRUE(Table_Client().Can_Pon && Table_Client().Can_Hu);
    EXPECT_FLOAT_EQ(Table_Client().TimeOut, 8.0f);

    // Three codes move into the meld and four stay in the hand, seven in all.
    std::vector<TCmd_Player> melded = Seats();
    melded[1].PaSet0_Type = 2;
    melded[1].PaSet0_ary = std::vector<int>{9, 9, 9};
    melded[1].HandPa_ary = std::vector<int>{1, 2, 3, 4};
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Pon, Table<TEvent_Pon>(17, 1, melded)));
    // A claimed piece is no longer lying as the last discard, so it goes back to 0.
    EXPECT_EQ(Table_Client().PutPa, 0);
    EXPECT_EQ(Table_Client().Player_List[1].PaSet0_ary, (std::vector<int>{9, 9, 9}));

    // A win and the round's end with the scores.
    std::vector<TCmd_Player> result = Seats();
    // Both messages at the end carry this same list: the winner at seat 1 gains 1200 and seat 0
    // loses it. A winner must have the two banker entries, or the message is dropped.
    result[1].Winner = true;
    result[1].Score = 1200;
    result[1].Chip = 1400;
    result[1].HuTai_ary = std::vector<int>(20, 0);
    (*result[1].HuTai_ary)[4] = 2;
    result[1].HuTai_Banker_ary = std::vector<int>{1, 2};
    result[0].Loster = true;
    result[0].Score = -1200;
    Clear_Events();
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_RoundOver, Table<TEvent_Hu>(17, 1, result),
                                    Table<TEvent_RoundOver>(17, 1, result)));
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Event_Hu, IDs::Event_RoundOver}));
    EXPECT_TRUE(Table_Client().Player_List[1].Winner);
    EXPECT_EQ(Table_Client().Player_List[1].HuTai_Banker_ary, (std::vector<int>{1, 2}));
    EXPECT_EQ(Table_Client().Player_List[0].Score, -1200);
    // The seat's 1400 chips have reached the directory's record as well.
    EXPECT_EQ(Owner().Chip, 1400);
}

TEST_F(TTessaroClientTest, EveryDrawClaimAndWinReplacesTheTableAndRaisesItsEvent) {
    // The records are of different types, so each is wrapped in a function that fills it from the
    // given table and sends it.
    struct Case {
        std::function<bool(test_support::FrameServer&, const TTable_Event_Cmd&)> Send;
        IDs Event;
    };
    // The outer function takes a record and returns the sender that holds a copy of it. The sender
    // is mutable because it writes into that copy.
    const auto send = [](auto record) {
        return [record](test_support::FrameServer& server, const TTable_Event_Cmd& from) mutable {
            // Copying the shared base part also copies the job name. Without putting the record's
            // own name back, each one would go out under the name of the table it was filled from
            // and raise that event.
            const std::string job_id = record.Job_Id;
            static_cast<TTable_Event_Cmd&>(record) = from; // the table, and the name it came with
            record.Job_Id = job_id;
            return server.Send_Record(record);
        };
    };
    const std::vector<Case> cases = {
        {send(TEvent_GetPa()), IDs::Event_GetPa},
        {send(TEvent_GetBackPa()), IDs::Event_GetBackPa},
        {send(TEvent_AGun()), IDs::Event_AGun},
        {send(TEvent_Gun()), IDs::Event_Gun},
        {send(TEvent_Pon()), IDs::Event_Pon},
        {send(TEvent_Eat()), IDs::Event_Eat},
        {send(TEvent_Hu()), IDs::Event_Hu},
        {send(TEvent_GMo()), IDs::Event_GMo},
        {send(TEvent_RoundOver()), IDs::Event_RoundOver},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // A discard of 7 is put on the table before each case, so the 0 expected afterwards must
        // come from the message under test.
        auto before = Table<TEvent_PutPa>(n, 0);
        before.PutPa = 7;
        ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_PutPa, before));
        // The numbers follow n, so a value left over from the case before is noticed: case 3
        // expects index 43, player 3, round 3 and 103 chips.
        auto table = Table<TEvent_GetPa>(40 + n, n % 4);
        table.Round = n;
        (*table.Player_ary)[2].Chip = 100 + n;
        Clear_Events();
        ASSERT_TRUE(c.Send(FServer, table));
        ASSERT_NE(Until(c.Event), nullptr) << n;
        // One message raises exactly one event, its own.
        EXPECT_EQ(Event_Ids(), std::vector<IDs>{c.Event}) << n;
        EXPECT_EQ(Table_Client().PutPa, 0) << n;
        EXPECT_EQ(Table_Client().Chess_Idx, 40 + n) << n;
        EXPECT_EQ(Table_Client().PlayerNo, n % 4) << n;
        EXPECT_EQ(Table_Client().Round, n) << n;
        EXPECT_EQ(Table_Client().Player_List[2].Chip, 100 + n) << n;
    }
}

TEST_F(TTessaroClientTest, TwoMessagesInOneFrameAreHandledInOrderAndTheSecondWins) {
    auto first = Table<TEvent_GetPa>(20, 1);
    auto second = Table<TEvent_GetPa>(21, 2);
    (*second.Player_ary)[1].Chip = 4321;
    // One network frame may hold several messages. Both events are raised, and the state is that
    // of the second: index 21, player 2 and 4321 chips instead of the usual 1000.
    ASSERT_NO_FATAL_FAILURE(Send_In_One_Frame(first, second));
    EXPECT_EQ(Event_Ids(), (std::vector<IDs>{IDs::Event_GetPa, IDs::Event_GetPa}));
    EXPECT_EQ(Table_Client().Chess_Idx, 21);
    EXPECT_EQ(Table_Client().PlayerNo, 2);
    EXPECT_EQ(Owner().Chip, 4321);
}

TEST_F(TTessaroClientTest, OnlySeatsOfKnownUsersAboveZeroPassTheirChipsOn) {
    // Records for ids 0 and -1 are added to the directory, so that their chips stay the same
    // because of the id and not because there is no record to write to.
    TUsers::Instance().Add(0)->Chip = 11;
    TUsers::Instance().Add(-1)->Chip = 12;
    constexpr int Unknown = 777001;
    auto table =
        Table<TEvent_GetPa>(20, 1, {Seat(Me, 9000), Seat(0, 5555), Seat(-1, 4444), Seat(Unknown, 3333)});
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_GetPa, table));
    EXPECT_EQ(Owner().Chip, 9000);
    EXPECT_EQ(TUsers::Instance().Get(0)->Chip, 11);
    EXPECT_EQ(TUsers::Instance().Get(-1)->Chip, 12);
    // Chips of an unknown id must not create a user, yet the seat itself keeps its 3333.
    EXPECT_EQ(TUsers::Instance().Get(Unknown), nullptr); // a computer player stays unknown
    EXPECT_EQ(Table_Client().Get_Cmd_Player(Unknown)->Chip, 3333);
}

TEST_F(TTessaroClientTest, AutomaticPlayChangesOnlyWithTheReplyAndNeedsASeat) {
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_GetPa, Table<TEvent_GetPa>(20, 1)));
    EXPECT_FALSE(Table_Client().Get_AI_Flag());
    // Asked twice before a reply, the client sends true both times. Each request is the opposite
    // of the flag as last confirmed, and sending does not flip that flag.
    Table_Client().Req_Set_AI();
    Table_Client().Req_Set_AI();
    for (int i = 0; i < 2; ++i) {
        const auto req = FServer.Read_Record<TReq_Set_AI>();
        ASSERT_TRUE(req) << i;
        EXPECT_TRUE(req->AI_Flag) << i;
    }
    TRet_Set_AI on;
    on.AI_Flag = true;
    // The reply is what changes the flag, and it is kept in the local player's seat. The next
    // request therefore asks for false.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Set_AI, on));
    EXPECT_TRUE(Table_Client().Get_AI_Flag());
    EXPECT_TRUE(Table_Client().Player_List[1].AI);
    Table_Client().Req_Set_AI();
    const auto off = FServer.Read_Record<TReq_Set_AI>();
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->AI_Flag);

    // Without a seat: nothing is sent, and a reply raises nothing.
    test_support::LogCapture log;
    // The new seat list has no place for the local player, and the flag that was on a moment ago
    // goes with the old seat.
    ASSERT_NO_FATAL_FAILURE(
        Deliver(IDs::Event_GetPa, Table<TEvent_GetPa>(20, 1, {Seat(Other), Seat(0), Seat(0), Seat(0)})));
    EXPECT_FALSE(Table_Client().Is_Join_Game());
    EXPECT_FALSE(Table_Client().Get_AI_Flag());
    Table_Client().Req_Set_AI();
    EXPECT_TRUE(log.Contains("Req_Set_AI: the local player has no seat"));
    // Nothing sent can only be shown by waiting: the read must come back empty after 200 ms.
    EXPECT_FALSE(FServer.Read_Message(200ms));
    ASSERT_TRUE(Handled(on));
    EXPECT_EQ(Event_Ids(), std::vector<IDs>{IDs::Ret_Test});
}

// One seat list that breaks, or just fits, the sizes the table relies on.
struct Size_Case {
    const char* Name;
    // Works on the optional list itself, so a case can change a seat, resize the list or take out
    // parts of it.
    std::function<void(TArray<TCmd_Player>&)> Change;
    const char* Broken; // the log line's reason; null when the list fits
};

// Names the case in the test's output.
void PrintTo(const Size_Case& c, std::ostream* os) {
    *os << c.Name;
}

// Runs the same test once for each listed case, on top of the usual fixture.
class TTessaroClientSizes : public TTessaroClientTest, public ::testing::WithParamInterface<Size_Case> {};

TEST_P(TTessaroClientSizes, AMessageThatBreaksASizeIsDroppedWholeAndOneThatFitsIsKept) {
    const Size_Case& c = GetParam();
    TEvent_Menu menu;
    menu.TimeOut = 5;
    // Sets the state a dropped message must leave alone: index 11, player 1, no discard and 5 s on
    // the clock. The draw does not touch the time of the offer before it.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_GetPa, menu, Table<TEvent_GetPa>(11, 1)));
    // A copy, because the client's own list is what might be replaced.
    const std::vector<TCmd_Player> kept = Table_Client().Player_List;
    const int chip = Owner().Chip;

    // The same seats in each kind of message that carries them.
    auto wait = TEvent_Wait_Join();
    wait.Player_ary = Seats();
    wait.TimeOut = 99;
    auto start = TEvent_Start_Game();
    start.Player_ary = Seats();
    // Each message has an index of its own, 22 to 24, and the waiting message a time of 99, so one
    // that slips through shows up in the checks for 11 and 5.
    auto round = Table<TEvent_Start_Round>(22, 2);
    auto discard = Table<TEvent_PutPa>(23, 3);
    discard.PutPa = 6;
    auto over = Table<TEvent_RoundOver>(24, 0);
    c.Change(wait.Player_ary);
    c.Change(start.Player_ary);
    c.Change(round.Player_ary);
    c.Change(discard.Player_ary);
    c.Change(over.Player_ary);
    for (auto& p : *over.Player_ary) {
        p.Chip = 1; // would reach the owner if the message were kept
    }
    test_support::LogCapture log;
    // All five go out before the results are looked at. The test reply behind the last one shows
    // that they have been dealt with.
    ASSERT_TRUE(FServer.Send_Record(wait) && FServer.Send_Record(start) && FServer.Send_Record(round) &&
                FServer.Send_Record(discard));
    ASSERT_TRUE(Handled(over));
    // A broken list must leave just the test reply as an event and one log line for each message,
    // with the record's name and the reason.
    if (c.Broken) {
        EXPECT_EQ(Event_Ids(), std::vector<IDs>{IDs::Ret_Test});
        for (const char* name : {"TEvent_Wait_Join", "TEvent_Start_Game", "TEvent_Start_Round",
                                 "TEvent_PutPa", "TEvent_RoundOver"}) {
            EXPECT_TRUE(log.Contains(std::string(name) + " dropped: " + c.Broken)) << name;
        }
        // Dropped whole means that not even the valid fields of the message, such as the index,
        // the time or the chips, are taken over.
        EXPECT_EQ(Table_Client().Chess_Idx, 11);
        EXPECT_EQ(Table_Client().PlayerNo, 1);
        EXPECT_EQ(Table_Client().PutPa, 0);
        EXPECT_FLOAT_EQ(Table_Client().TimeOut, 5.0f);
        EXPECT_EQ(Owner().Chip, chip);
        ASSERT_EQ(Table_Client().Player_List.size(), kept.size());
        EXPECT_EQ(Table_Client().Player_List[1].HandPa_ary, kept[1].HandPa_ary);
    } else {
        // A list that fits lets all five through in the order sent, and the last one's index, 24,
        // stays.
        EXPECT_EQ(Event_Ids(),
                  (std::vector<IDs>{IDs::Event_Wait_Join, IDs::Event_Start_Game, IDs::Event_Start_Round,
                                    IDs::Event_PutPa, IDs::Event_RoundOver, IDs::Ret_Test}));
        EXPECT_EQ(log.Count_Prefix("TEvent_"), 0u);
        EXPECT_EQ(Table_Client().Chess_Idx, 24);
    }
}

// Shrinking removes seats from the end and growing adds computer seats, so the owner at index 1
// stays for the sizes 3 and 5. Size 0 leaves a list that is present but empty, which is not the
// same as an absent one.
void Resize(TArray<TCmd_Player>& players, std::size_t n) {
    players->resize(n, Seat(0));
}

// The broken cases come first, each just past a limit or missing what is needed: four seats, eight
// codes with a drawn piece or seven without, three codes in a used meld, two banker entries. The
// name of a case becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TTessaroClientSizes,
    ::testing::Values(
        Size_Case{"ThreeSeats", [](auto& p) { Resize(p, 3); }, "Player_ary holds 3 seats, not 4"},
        Size_Case{"FiveSeats", [](auto& p) { Resize(p, 5); }, "Player_ary holds 5 seats, not 4"},
        Size_Case{"NoSeats", [](auto& p) { Resize(p, 0); }, "Player_ary holds 0 seats, not 4"},
        Size_Case{"NineCodesWithADrawnPiece",
                  [](auto& p) {
                      (*p)[2].HandPa = true;
                      (*p)[2].HandPa_ary = std::vector<int>(9, 1);
                  },
                  "seat 2 holds 9 hand codes, at most 8"},
        Size_Case{"EightCodesWithoutADrawnPiece",
                  [](auto& p) { (*p)[3].HandPa_ary = std::vector<int>(8, 1); },
                  "seat 3 holds 8 hand codes, at most 7 without a drawn piece"},
        Size_Case{"AShortMeld",
                  [](auto& p) {
                      (*p)[0].PaSet0_Type = 2;
                      (*p)[0].PaSet0_ary = std::vector<int>{5, 5};
                  },
                  "seat 0 meld 0 of type 2 holds 2 codes, at least 3"},
        Size_Case{"AMeldWithoutCodes", [](auto& p) { (*p)[1].PaSet1_Type = 4; },
                  "seat 1 meld 1 of type 4 holds 0 codes, at least 3"},
        Size_Case{"OneBankerPoint", [](auto& p) { (*p)[1].HuTai_Banker_ary = std::vector<int>{1}; },
                  "seat 1 HuTai_Banker_ary holds 1 entries, not 2"},
        Size_Case{"AWinnerWithoutBankerPoints",
                  [](auto& p) {
                      (*p)[1].Winner = true;
                      (*p)[1].HuTai_Banker_ary.reset();
                  },
                  "seat 1 HuTai_Banker_ary holds 0 entries, not 2"},
        // What just fits is kept.
        Size_Case{"EightCodesWithADrawnPiece",
                  [](auto& p) {
                      (*p)[1].HandPa = true;
                      (*p)[1].HandPa_ary = std::vector<int>(8, 2);
                  },
                  nullptr},
        Size_Case{"ThreeCodeMeldsAndAFour",
                  [](auto& p) {
                      (*p)[1].PaSet0_Type = 1;
                      (*p)[1].PaSet0_ary = std::vector<int>{1, 2, 3};
                      (*p)[1].PaSet1_Type = 3;
                      (*p)[1].PaSet1_ary = std::vector<int>{8, 8, 8, 8};
                      (*p)[1].HandPa_ary = std::vector<int>(1, -1);
                  },
                  nullptr},
        Size_Case{"NoBankerPointsOffTheResult", [](auto& p) { (*p)[2].HuTai_Banker_ary.reset(); }, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TTessaroClientTest, RequestsEchoedByTheServerAreDecodedButChangeNothing) {
    auto discard = Table<TEvent_PutPa>(23, 3);
    discard.PutPa = 6;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_PutPa, discard));
    // The values here differ from those in the echoed requests, 4 against 88 for the room and 6
    // against 9 for the discard, so an echo that was acted on would be noticed.
    Client().Room_Id = 4;
    TReq_PutPa put;
    put.PutPa = 9;
    TReq_Enter_Room enter;
    enter.Room_Id = 88;
    TReq_Set_AI ai;
    ai.AI_Flag = true;
    test_support::LogCapture log;
    Clear_Events();
    // The test reply is sent last, and it must be the only event: none of the four requests raises
    // one.
    ASSERT_TRUE(FServer.Send_Record(put) && FServer.Send_Record(enter) && FServer.Send_Record(ai) &&
                FServer.Send_Record(TReq_Start_Game()) && FServer.Send_Record(TRet_Test()));
    ASSERT_NE(Until(IDs::Ret_Test), nullptr);
    EXPECT_EQ(Event_Ids(), std::vector<IDs>{IDs::Ret_Test});
    EXPECT_FALSE(log.Contains("TBase_Cmd:==null")); // the decoder knows every request
    EXPECT_EQ(Table_Client().PutPa, 6);
    EXPECT_EQ(Client().Room_Id, 4);
    EXPECT_FALSE(Table_Client().Get_AI_Flag());
}

TEST_F(TTessaroClientTest, AbsentListsEmptyTheUsersAndSeats) {
    // Seats are put on the table first, otherwise the empty lists at the end would prove nothing.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_GetPa, Table<TEvent_GetPa>(20, 1)));
    // No lists are set at all. An absent seat list is accepted and empties the table, while a
    // present list with no seats is dropped as the wrong size.
    TEvent_Start_Game empty;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Start_Game, empty));
    EXPECT_TRUE(Table_Client().Player_List.empty());
    EXPECT_TRUE(Table_Client().User_List.empty());
    EXPECT_FALSE(Table_Client().Is_Join_Game());
}

TEST_F(TTessaroClientTest, EveryRequestSendsItsRecord) {
    // These two appear in the body of the first request below, which reads them from the session
    // client.
    Client().Area_Id = 3;
    Client().Room_Id = 17;
    // Fields is the exact text expected after the job name, or empty for a request that carries
    // nothing more.
    struct Case {
        std::function<void()> Request;
        const char* Job_Id;
        const char* Fields;
    };
    TTessaro_Client& t = Table_Client();
    const std::vector<Case> cases = {
        {[&] { t.Req_Enter_Room(); }, "TReq_Enter_Room", R"("Area_Id":3,"Room_Id":17)"},
        {[&] { t.Req_Leave_Room(); }, "TReq_Leave_Room", ""},
        {[&] { t.Req_Start_Game(); }, "TReq_Start_Game", ""},
        {[&] { t.Req_PutPa(5, false); }, "TReq_PutPa", R"("PutPa":5,"TenPa":false)"},
        {[&] { t.Req_Cancel(); }, "TReq_Cancel", ""},
        {[&] { t.Req_AGun(0); }, "TReq_AGun", R"("AGun_Pa":0)"},
        {[&] { t.Req_Gun(); }, "TReq_Gun", ""},
        {[&] { t.Req_Pon(); }, "TReq_Pon", ""},
        {[&] { t.Req_Eat(); }, "TReq_Eat", ""},
        {[&] { t.Req_Hu(); }, "TReq_Hu", ""},
        {[&] { t.Req_GMo(); }, "TReq_GMo", ""},
        {[&] { t.Req_Test(); }, "TReq_Test", ""},
    };
    // Each request is read back before the next is made, so a wrong or extra message is blamed on
    // the right case.
    for (const Case& c : cases) {
        c.Request();
        const auto m = FServer.Read_Message();
        ASSERT_TRUE(m) << c.Job_Id;
        EXPECT_EQ(m->Cmd_Id, "TTessaro_Service");
        EXPECT_EQ(m->Job_Id, c.Job_Id);
        // The body is compared as a whole string, which fixes the order of the fields and rules
        // out extra ones. The comma is added only if there are fields: Req_PutPa(5, false) must
        // end in "PutPa":5,"TenPa":false} and Req_Gun right after its job name.
        const std::string head = R"({"Cmd_Id":"TTessaro_Service","Job_Id":")" + std::string(c.Job_Id) + "\"";
        EXPECT_EQ(m->Body, head + (*c.Fields ? "," : "") + c.Fields + "}");
    }
}

} // namespace
