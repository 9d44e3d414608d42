#include "TableFixture.h"
#include "TablePlayer.h"
#include "server/Lobby.h"
#include "server/Store.h"
#include "server/rules/ArrangedWall.h"
#include "server/table/TableService.h"

#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <utility>

namespace server {
namespace {

using namespace std::chrono_literals;
using test::TableFixture;
using test::TablePlayer;

std::string Faults(const TablePlayer& p) {
    return test::Lines(p.faults);
}

// ---------------------------------------------------------------- entering

TEST_F(TableFixture, EachAreaAdmitsByItsChipRuleAndARefusalNamesTheMinimum) {
    struct Case {
        int chips, area, room;
        bool admitted;
        const char* message_part;
    };
    const Case cases[] = {
        {10000, 1, 3, true, ""},
        {10000, 2, 4, true, ""},
        {10000, 3, 5, false, "富豪場需要至少 100,000 點"},
        {10000, 9, 1, false, "沒有這個場地"},
        {10000, 1, 31, false, "沒有這個房間"},
        {100, 1, 6, false, "新手場需要至少 101 點"},
        {101, 1, 6, true, ""},
        {9999, 2, 8, false, "專業場需要至少 10,000 點"},
        {99999, 3, 8, false, "富豪場需要至少 100,000 點"},
        {100000, 3, 8, true, ""},
    };
    std::map<int, std::unique_ptr<TablePlayer>> players; // one guest per amount of chips
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.chips) + " chips in " + std::to_string(c.area) + "-" + std::to_string(c.room);
        auto& p = players[c.chips];
        if (!p)
            p = SignInWith("chips-" + std::to_string(c.chips), c.chips);
        p->Enter(c.area, c.room);
        auto m = p->Next();
        ASSERT_TRUE(m) << what;
        if (c.admitted) {
            EXPECT_EQ(m->job, "TRet_Enter_Room") << what;
            auto ret = std::static_pointer_cast<TRet_Enter_Room>(m->record);
            EXPECT_EQ(ret->Room_Id, c.room);
            EXPECT_EQ(ret->Base_Bet, Lobby::FindArea(c.area)->base_bet);
            EXPECT_TRUE(p->Wait<TEvent_Wait_Join>("TEvent_Wait_Join"));
        } else {
            ASSERT_EQ(m->job, "TEvent_Leave_Room") << what;
            auto ev = std::static_pointer_cast<TEvent_Leave_Room>(m->record);
            EXPECT_EQ(ev->UId, p->uid);
            EXPECT_NE(ev->Message->find(c.message_part), std::string::npos) << *ev->Message;
        }
    }
    // Entering another room left the one before; a refusal left the player where it was.
    EXPECT_EQ(Seated(1, 3), 0);
    EXPECT_EQ(Seated(2, 4), 1);
    EXPECT_EQ(Seated(1, 6), 1);
    EXPECT_EQ(Seated(3, 8), 1);
}

// A server with more rooms per area than the client's room panel shows: the
// room list still names the first 30 rooms, room 0 finds the free room past
// them, a room past the last one does not exist, and the player counts take
// in every room.
TEST_F(TableFixture, RoomsPastTheListedThirtyAreFoundByRoomZeroAndCounted) {
    StopServer();
    settings.rooms_per_area = 31;
    StartServer();
    ShortPauses();
    OnGameThread([&] {
        for (int r = 1; r <= 30; ++r)
            core->Rooms().FindRoom(1, r)->seats = {900001, 900002, 900003, 900004};
        return 0;
    });
    auto p = SignIn("room-31");
    TReq_Room_List list_req;
    list_req.Area_Id = 1;
    p->Send(list_req);
    auto list = p->client.Wait<TRet_Room_List>("TRet_Room_List");
    ASSERT_TRUE(list && list->Room_Data_ary);
    ASSERT_EQ(list->Room_Data_ary->size(), 30u);
    for (int r = 0; r < 30; ++r)
        EXPECT_EQ((*list->Room_Data_ary)[r].Room_Id, r + 1);

    p->Enter(1, 0);
    auto ret = p->Wait<TRet_Enter_Room>("TRet_Enter_Room");
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->Room_Id, 31);
    EXPECT_EQ(Seated(1, 31), 1);

    auto q = SignIn("room-32");
    q->Enter(1, 32);
    auto refused = q->Wait<TEvent_Leave_Room>("TEvent_Leave_Room");
    ASSERT_TRUE(refused && refused->Message);
    EXPECT_NE(refused->Message->find("沒有這個房間"), std::string::npos) << *refused->Message;

    q->Send(TReq_Player_CC());
    auto counts = q->client.Wait<TRet_Player_CC>("TRet_Player_CC");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->NewPlayer_Guest_CC, 30 * 4 + 1);
    EXPECT_EQ(q->client.frame_error, "");
    EXPECT_TRUE(p->faults.empty()) << Faults(*p);
}

TEST_F(TableFixture, TheRoomTellsWhoComesAndGoesWhileItWaits) {
    auto a = Sit("room-a", 1, 7);
    auto wait = a->Wait<TEvent_Wait_Join>("TEvent_Wait_Join");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->TimeOut_Max, 10);
    EXPECT_LE(wait->TimeOut, 10);
    EXPECT_GT(wait->TimeOut, 0);
    ASSERT_EQ(wait->User_ary->size(), 1u);

    // Room 0 is the fullest room with a free seat: the one where a waits.
    auto b = SignIn("room-b");
    b->Enter(1, 0);
    auto ret = b->Wait<TRet_Enter_Room>("TRet_Enter_Room");
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->Room_Id, 7);
    EXPECT_EQ(ret->User_ary->size(), 2u);
    auto entered = a->Wait<TEvent_Enter_Room>("TEvent_Enter_Room");
    ASSERT_TRUE(entered && entered->User);
    EXPECT_EQ(entered->User->Id, b->uid);
    wait = a->Wait<TEvent_Wait_Join>("TEvent_Wait_Join");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->User_ary->size(), 2u);
    EXPECT_EQ(Seated(1, 7), 2);

    b->Send(TReq_Leave_Room());
    auto left = a->Wait<TEvent_Leave_Room>("TEvent_Leave_Room");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->UId, b->uid);
    EXPECT_EQ(Seated(1, 7), 1);
    EXPECT_TRUE(a->faults.empty()) << Faults(*a);
}

TEST_F(TableFixture, WhenTheJoinWaitEndsComputerPlayersTakeTheFreeSeatsAndTheGameStarts) {
    OnGameThread([&] {
        core->Tables().Context().timing.join_wait = 500ms;
        return 0;
    });
    // Both signed in first, so that the second one enters well within the wait.
    auto a = SignIn("wait-a");
    auto b = SignIn("wait-b");
    a->Enter(1, 12);
    b->Enter(1, 12);
    auto wait = b->Wait<TEvent_Wait_Join>("TEvent_Wait_Join");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->TimeOut_Max, 1); // seconds, rounded up
    // Nobody asks to start; the wait runs out.
    auto start = b->Wait<TEvent_Start_Game>("TEvent_Start_Game", 5s);
    ASSERT_TRUE(start);
    ASSERT_EQ(start->Player_ary->size(), 4u);
    std::vector<int> ids;
    for (const auto& seat : *start->Player_ary)
        ids.push_back(seat.Id);
    std::sort(ids.begin(), ids.begin() + 2); // the two came in either order
    EXPECT_EQ(ids, (std::vector<int>{std::min(a->uid, b->uid), std::max(a->uid, b->uid), 0, 0}));
    EXPECT_EQ((*start->Player_ary)[2].AvatarNo, 3);
    EXPECT_EQ((*start->Player_ary)[3].AvatarNo, 4);
    EXPECT_TRUE(test::PlayTogether({a.get(), b.get()}, *b, "TEvent_Start_Round", 5s));
    EXPECT_TRUE(std::none_of(b->log.begin(), b->log.end(),
                             [](const std::string& l) { return l.rfind("TRet_Start_Game", 0) == 0; }));
    EXPECT_TRUE(a->faults.empty()) << Faults(*a);
    EXPECT_TRUE(b->faults.empty()) << Faults(*b);
}

TEST_F(TableFixture, FourPlayersStartAtOnceAndAFifthFindsTheRoomFull) {
    std::vector<std::unique_ptr<TablePlayer>> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(Sit("full-" + std::to_string(i), 1, 2));
    for (auto& p : four) {
        auto start = p->Wait<TEvent_Start_Game>("TEvent_Start_Game");
        ASSERT_TRUE(start);
        for (const auto& seat : *start->Player_ary)
            EXPECT_GT(seat.Id, 0); // nobody was replaced by a computer player
    }
    auto fifth = SignIn("full-5");
    fifth->Enter(1, 2);
    auto refused = fifth->Wait<TEvent_Leave_Room>("TEvent_Leave_Room");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->Message->find("坐滿"), std::string::npos);
}

// ---------------------------------------------------------------- a whole game

// One person and three computer players play a seeded game of four rounds;
// every message keeps the table's rules, and the chips the table shows are
// the stored ones.
std::vector<std::string> PlayOneGame(TableFixture& f, TablePlayer& p, Store& store, int& score_won) {
    p.Enter(1, 1);
    auto ret = p.Wait<TRet_Enter_Room>("TRet_Enter_Room");
    EXPECT_TRUE(ret);
    p.Send(TReq_Start_Game());
    EXPECT_TRUE(p.Wait<TRet_Start_Game>("TRet_Start_Game"));
    score_won = 0;
    int rounds = 0;
    for (;;) {
        auto m = p.PlayUntil("TEvent_RoundOver", 60s);
        if (!m)
            break;
        ++rounds;
        int own = p.Seat();
        EXPECT_GE(own, 0);
        if (own < 0)
            break;
        score_won += std::max(0, p.Players()[own].Score);
        EXPECT_EQ(store.User(p.uid)->chip, p.Players()[own].Chip) << "round " << rounds;
        // After the fourth banker round the table waits for players again.
        auto next = p.Next(10s);
        if (!next)
            break;
        if (next->job == "TEvent_Wait_Join")
            break;
        EXPECT_EQ(next->job, "TEvent_Start_Round");
    }
    EXPECT_GE(rounds, 4);
    (void)f;
    std::vector<std::string> log;
    for (const auto& line : p.log)
        if (line.rfind("TEvent_Wait_Join", 0) != 0) // its seconds follow the clock
            log.push_back(line);
    return log;
}

TEST_F(TableFixture, ASeededGameWithComputerPlayersIsPlayedToTheEndTheSameWayEveryTime) {
    auto p = SignIn("seeded-player");
    int won = 0;
    auto first = PlayOneGame(*this, *p, core->Data(), won);
    EXPECT_TRUE(p->faults.empty()) << Faults(*p);
    EXPECT_EQ(p->rounds_over, static_cast<int>(std::count_if(first.begin(), first.end(), [](const auto& l) {
                  return l.rfind("TEvent_RoundOver", 0) == 0;
              })));
    // The three others were computer players with their avatars.
    int computers = 0;
    for (const auto& seat : p->last_round)
        computers += seat.Id == 0 && seat.AvatarNo >= 1 && seat.AvatarNo <= 5;
    EXPECT_EQ(computers, 3);
    // The leaderboard grew by the chips won.
    auto row = core->Data().LeaderOf(p->uid);
    EXPECT_EQ(row ? row->score : 0, won);

    // The same seed in a fresh server: the same game, message for message.
    p.reset();
    StopServer();
    test::TempDir other;
    settings.data_dir = other.Path();
    StartServer();
    ShortPauses();
    auto again = SignIn("seeded-player");
    int won_again = 0;
    auto second = PlayOneGame(*this, *again, core->Data(), won_again);
    EXPECT_EQ(won_again, won);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "message " << i;
}

// ---------------------------------------------------------------- refused requests

TEST_F(TableFixture, RequestsThatDoNotFitTheTableAreRefusedAndTheTurnIsOfferedAgain) {
    auto p = Sit("refusals");
    p->Send(TReq_Start_Game());
    auto turn = p->PlayUntil("TEvent_Wait_PutPa");
    ASSERT_TRUE(turn);
    const auto hand = *p->Players()[p->Seat()].HandPa_ary;
    int absent = 1;
    while (std::count(hand.begin(), hand.end(), absent))
        ++absent;

    struct Case {
        const char* name;
        std::shared_ptr<TBase_Cmd> request;
        const char* logged;
    };
    auto discard = std::make_shared<TReq_PutPa>();
    discard->PutPa = absent;
    auto ready = std::make_shared<TReq_PutPa>();
    ready->PutPa = hand.back();
    ready->TenPa = true;
    const bool ready_offered = static_cast<TEvent_Wait_PutPa&>(*turn->record).Can_TenPa;
    std::vector<Case> cases = {
        {"a piece not in the hand", discard, "refused: TReq_PutPa: the hand holds no such piece"},
        {"a claim in the own turn", std::make_shared<TReq_Pon>(), "refused: TReq_Pon: not now"},
        {"a win that is none", std::make_shared<TReq_GMo>(), "refused: TReq_GMo: the hand is not a win"},
        {"a start while playing", std::make_shared<TReq_Start_Game>(), "refused: TReq_Start_Game"},
    };
    if (!ready_offered)
        cases.push_back(
            {"ready that is none", ready, "refused: TReq_PutPa: that discard leaves no ready hand"});
    const auto before = RoundOf(1, 1);
    ASSERT_TRUE(before);
    for (const auto& c : cases) {
        p->Send(*c.request);
        EXPECT_TRUE(log.WaitFor(c.logged)) << c.name;
        if (c.request->Job_Id != "TReq_Start_Game") {
            // The turn is offered again with the time left.
            auto again = p->Next();
            ASSERT_TRUE(again) << c.name;
            ASSERT_EQ(again->job, "TEvent_Wait_PutPa") << c.name;
            EXPECT_LE(static_cast<TEvent_Wait_PutPa&>(*again->record).TimeOut,
                      static_cast<TEvent_Wait_PutPa&>(*turn->record).TimeOut)
                << c.name;
        }
        // Nothing was played: the hands, the sea and the wall are as they were.
        EXPECT_TRUE(RoundOf(1, 1) == before) << c.name;
    }

    TReq_PutPa good;
    good.PutPa = hand.back();
    p->Send(good);
    auto put = p->Wait<TEvent_PutPa>("TEvent_PutPa");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->PlayerNo, p->Seat());
    EXPECT_EQ(put->PutPa, hand.back());
    EXPECT_EQ(put->SeaPa_ary->back(), hand.back());
    // Out of turn now.
    p->Send(good);
    EXPECT_TRUE(log.WaitFor("refused: TReq_PutPa: not this player's turn"));
    EXPECT_TRUE(p->faults.empty()) << Faults(*p);
}

TEST_F(TableFixture, WhenTheTurnTimeRunsOutTheServerDiscardsTheDrawnPieceAndALateRequestIsRefused) {
    SetTiming(300ms, 300ms);
    auto p = Sit("too-slow");
    p->answer = false;
    p->Send(TReq_Start_Game());
    auto turn = p->Wait<TEvent_Wait_PutPa>("TEvent_Wait_PutPa");
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->TimeOut, 1); // seconds, rounded up
    const auto hand = *p->Players()[p->Seat()].HandPa_ary;
    std::shared_ptr<TEvent_PutPa> put;
    while (!put || put->PlayerNo != p->Seat()) {
        put = p->Wait<TEvent_PutPa>("TEvent_PutPa", 3s);
        ASSERT_TRUE(put);
    }
    if (!turn->Can_GMo) {
        EXPECT_EQ(put->PutPa, hand.back());
    }
    TReq_PutPa late;
    late.PutPa = hand.front();
    p->Send(late);
    EXPECT_TRUE(log.WaitFor("refused: TReq_PutPa"));
    EXPECT_TRUE(log.Contains("let its time run out"));
}

TEST_F(TableFixture, AutomaticPlayTakesTheTurnsUntilItIsSwitchedOff) {
    auto p = Sit("automatic");
    p->Send(TReq_Start_Game());
    auto turn = p->PlayUntil("TEvent_Wait_PutPa");
    ASSERT_TRUE(turn);
    // Twice before the reply, as the client sends it when pressed twice.
    TReq_Set_AI on;
    on.AI_Flag = true;
    p->Send(on);
    p->Send(on);
    for (int i = 0; i < 2; ++i) {
        auto ret = p->Wait<TRet_Set_AI>("TRet_Set_AI");
        ASSERT_TRUE(ret) << i;
        EXPECT_TRUE(ret->AI_Flag) << i;
    }
    // The open turn is played at once, and the player is asked nothing more.
    p->answer = false;
    auto over = p->PlayUntil("TEvent_RoundOver", 30s);
    ASSERT_TRUE(over);
    for (const auto& line : p->log)
        if (line.find("TEvent_Menu") == 0)
            ADD_FAILURE() << "offered a claim under automatic play";
    EXPECT_TRUE(p->Players()[p->Seat()].AI);
    EXPECT_EQ(std::count_if(p->log.begin(), p->log.end(),
                            [](const std::string& l) { return l.rfind("TEvent_Wait_PutPa", 0) == 0; }),
              1);
    TReq_Set_AI off;
    p->Send(off);
    auto ret = p->Wait<TRet_Set_AI>("TRet_Set_AI");
    ASSERT_TRUE(ret);
    EXPECT_FALSE(ret->AI_Flag);
    // Switched off, the player is asked again at its next turn.
    p->answer = true;
    ASSERT_TRUE(p->PlayUntil("TEvent_Wait_PutPa", 30s));
    EXPECT_FALSE(p->Players()[p->Seat()].AI);
    EXPECT_TRUE(p->faults.empty()) << Faults(*p);
}

// ---------------------------------------------------------------- leaving and coming back

TEST_F(TableFixture, APlayerWhoseConnectionDropsGetsTheSeatBackAndTheTableAgain) {
    auto a = Sit("drop-a", 1, 9);
    auto b = Sit("drop-b", 1, 9);
    const int a_uid = a->uid;
    b->Send(TReq_Start_Game());
    ASSERT_TRUE(a->PlayUntil("TEvent_Start_Round"));
    const int a_seat = a->Seat();
    ASSERT_GE(a_seat, 0);
    a.reset(); // the connection is gone mid-round

    auto left = b->Wait<TEvent_Leave_Room>("TEvent_Leave_Room");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->UId, a_uid);
    // The seat stays the player's, played automatically meanwhile.
    auto draw = b->PlayUntil("TEvent_GetPa");
    ASSERT_TRUE(draw);
    EXPECT_EQ(b->Players()[a_seat].Id, a_uid);
    EXPECT_TRUE(b->Players()[a_seat].AI);
    EXPECT_EQ(Seated(1, 9), 2);

    auto back = SignIn("drop-a");
    ASSERT_EQ(back->uid, a_uid);
    back->Enter(1, 0);
    auto ret = back->Wait<TRet_Enter_Room>("TRet_Enter_Room");
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->Room_Id, 9);
    // The next message is the whole table, with the own hand in full.
    auto sync = back->Next();
    ASSERT_TRUE(sync);
    if (sync->job == "TEvent_GetPa") {
        EXPECT_EQ(back->Seat(), a_seat);
        EXPECT_FALSE(back->Players()[a_seat].AI);
    }
    EXPECT_TRUE(test::PlayTogether({back.get(), b.get()}, *back, "TEvent_RoundOver", 30s));
    EXPECT_EQ(back->Seat(), a_seat);
    EXPECT_TRUE(back->faults.empty()) << Faults(*back);
    EXPECT_TRUE(b->faults.empty()) << Faults(*b);
}

// After a lost connection the held seat is the only one the person gets,
// whatever room or area the entry request names.
TEST_F(TableFixture, APersonWhoHoldsASeatIsBroughtBackToItByAnyEntryRequest) {
    struct Case {
        const char* name;
        int area, room; // what the player asks for
    };
    const Case cases[] = {
        {"another room by number", 1, 5},
        {"any room of the area", 1, 0},
        {"another area", 2, 0},
        {"a room that does not exist", 1, 999},
    };
    int room = 12;
    for (const auto& c : cases) {
        ++room;
        auto a = Sit(std::string("held-a ") + c.name, 1, room);
        auto b = Sit(std::string("held-b ") + c.name, 1, room);
        const int a_uid = a->uid;
        b->Send(TReq_Start_Game());
        ASSERT_TRUE(a->PlayUntil("TEvent_Start_Round")) << c.name;
        const int a_seat = a->Seat();
        a.reset();
        ASSERT_TRUE(b->Wait<TEvent_Leave_Room>("TEvent_Leave_Room")) << c.name;

        auto back = SignIn(std::string("held-a ") + c.name);
        ASSERT_EQ(back->uid, a_uid);
        back->Enter(c.area, c.room);
        auto ret = back->Wait<TRet_Enter_Room>("TRet_Enter_Room");
        ASSERT_TRUE(ret) << c.name;
        EXPECT_EQ(ret->Room_Id, room) << c.name;
        EXPECT_EQ(Seated(1, room), 2) << c.name;
        if (c.room != 999) {
            EXPECT_EQ(Seated(c.area, c.room == 0 ? 1 : c.room), 0) << c.name;
        }
        EXPECT_TRUE(test::PlayTogether({back.get(), b.get()}, *back, "TEvent_RoundOver", 30s)) << c.name;
        EXPECT_EQ(back->Seat(), a_seat) << c.name;
        EXPECT_TRUE(back->faults.empty()) << c.name << Faults(*back);
    }
}

// A person who leaves during a round keeps the seat until the round is
// settled (played automatically, the result theirs); after it a computer
// player takes the seat and the person may come back as an onlooker.
TEST_F(TableFixture, APlayerWhoLeavesMidRoundIsSettledForItAndThenReplacedByAComputerPlayer) {
    auto a = Sit("leave-a", 1, 11);
    auto b = Sit("leave-b", 1, 11);
    const int a_uid = a->uid;
    b->Send(TReq_Start_Game());
    ASSERT_TRUE(a->PlayUntil("TEvent_Start_Round"));
    const int a_seat = a->Seat();
    const int a_chips = StoredChips(a_uid);
    a->Send(TReq_Leave_Room());
    ASSERT_TRUE(b->Wait<TEvent_Leave_Room>("TEvent_Leave_Room"));
    ASSERT_TRUE(b->PlayUntil("TEvent_GetPa"));
    EXPECT_EQ(b->Players()[a_seat].Id, a_uid);
    EXPECT_TRUE(b->Players()[a_seat].AI);

    // Asking for another room during the round brings the person back to the seat.
    a->Enter(1, 12);
    auto ret = a->Wait<TRet_Enter_Room>("TRet_Enter_Room");
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->Room_Id, 11);
    a->Send(TReq_Leave_Room());
    ASSERT_TRUE(b->Wait<TEvent_Leave_Room>("TEvent_Leave_Room"));

    ASSERT_TRUE(b->PlayUntil("TEvent_RoundOver", 30s));
    EXPECT_EQ(b->Players()[a_seat].Id, a_uid);
    EXPECT_EQ(StoredChips(a_uid), a_chips + b->Players()[a_seat].Score);
    ASSERT_TRUE(b->PlayUntil("TEvent_Start_Round", 30s));
    EXPECT_EQ(b->Players()[a_seat].Id, 0);
    EXPECT_GE(b->Players()[a_seat].AvatarNo, 1);
    EXPECT_EQ(Seated(1, 11), 1);

    a->Enter(1, 11);
    ASSERT_TRUE(a->Wait<TRet_Enter_Room>("TRet_Enter_Room"));
    a->answer = true;
    // An onlooker sees every hand face down until the next round seats it.
    auto start = test::PlayTogether({a.get(), b.get()}, *a, "TEvent_Start_Round", 30s);
    ASSERT_TRUE(start);
    EXPECT_GE(a->Seat(), 0);
    EXPECT_TRUE(a->faults.empty()) << Faults(*a);
    EXPECT_TRUE(b->faults.empty()) << Faults(*b);
}

// ---------------------------------------------------------------- claims

// The banker (seat 0) draws 將 and discards 傌; seat 1 may take it for a run
// (俥傌炮) or win with it, seat 2 may take it for a triple, seat 3 may win.
class ClaimRaceTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        OnGameThread([&] {
            core->Tables().Context().arrange = [](const Lobby::Room&,
                                                  int banker) -> std::optional<rules::Wall> {
                return rules_test::arrangedWall(
                    banker, {"傌車車車馬馬相", "帥仕相俥炮兵兵", "傌傌卒兵仕象包", "將士象車馬包傌"}, "將");
            };
            return 0;
        });
    }
};

TEST_F(ClaimRaceTest, ThePriorityDecidesBetweenClaimsOnTheSameDiscard) {
    struct Case {
        const char* name;
        std::array<const char*, 3> claims; // seats 1, 2 and 3
        const char* event;
        int claimer;
    };
    const Case cases[] = {
        {"a triple before a nearer run", {"TReq_Eat", "TReq_Pon", "TReq_Cancel"}, "TEvent_Pon", 2},
        {"a win before a triple", {"TReq_Cancel", "TReq_Pon", "TReq_Hu"}, "TEvent_Hu", 3},
        {"the nearest of two winners", {"TReq_Hu", "TReq_Pon", "TReq_Hu"}, "TEvent_Hu", 1},
    };
    int room = 20;
    for (const auto& c : cases) {
        ++room;
        std::vector<std::unique_ptr<TablePlayer>> seats;
        for (int i = 0; i < 4; ++i)
            seats.push_back(Sit(std::string(c.name) + std::to_string(i), 1, room));
        auto turn = seats[0]->Wait<TEvent_Wait_PutPa>("TEvent_Wait_PutPa");
        ASSERT_TRUE(turn) << c.name;
        ASSERT_EQ(seats[0]->Seat(), 0);
        TReq_PutPa discard;
        discard.PutPa = 5; // 傌
        seats[0]->Send(discard);
        // Each seat is offered what it may claim; they answer, the last one first.
        for (int s = 3; s >= 1; --s) {
            auto menu = seats[s]->Wait<TEvent_Menu>("TEvent_Menu");
            ASSERT_TRUE(menu) << c.name << " seat " << s;
            EXPECT_EQ(menu->Can_Eat, s == 1) << c.name;
            EXPECT_EQ(menu->Can_Pon, s == 2) << c.name;
            EXPECT_EQ(menu->Can_Hu, s != 2) << c.name;
            auto request = TTessaro_Service_Decoders().Decode(c.claims[s - 1], "{}");
            seats[s]->Send(*request);
        }
        for (auto& p : seats) {
            auto m = p->Next();
            while (m && (m->job == "TEvent_PutPa" || m->job == "TEvent_Menu"))
                m = p->Next();
            ASSERT_TRUE(m) << c.name;
            EXPECT_EQ(m->job, c.event) << c.name;
            EXPECT_EQ(static_cast<TTable_Event_Cmd&>(*m->record).PlayerNo, c.claimer) << c.name;
            EXPECT_TRUE(p->faults.empty()) << c.name << Faults(*p);
        }
    }
}

// Claims the discard did not offer: a run by a seat that is not the next,
// a triple to a seat that may only win, a four nobody may make. Each is
// refused, the seat's offer is sent again and the discard stays in the sea.
TEST_F(ClaimRaceTest, AClaimThatWasNotOfferedIsRefusedAndTheOfferStands) {
    std::vector<std::unique_ptr<TablePlayer>> seats;
    for (int i = 0; i < 4; ++i)
        seats.push_back(Sit("not-offered" + std::to_string(i), 1, 29));
    ASSERT_TRUE(seats[0]->Wait<TEvent_Wait_PutPa>("TEvent_Wait_PutPa"));
    TReq_PutPa discard;
    discard.PutPa = 5; // 傌
    seats[0]->Send(discard);
    for (int s = 1; s <= 3; ++s)
        ASSERT_TRUE(seats[s]->Wait<TEvent_Menu>("TEvent_Menu")) << "seat " << s;
    const auto before = RoundOf(1, 29);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->phase, rules::Phase::Claims);

    struct Case {
        int seat;
        const char* request;
        const char* logged;
    };
    const Case cases[] = {
        {2, "TReq_Eat", "refused: TReq_Eat: not offered"},
        {3, "TReq_Pon", "refused: TReq_Pon: not offered"},
        {1, "TReq_Gun", "refused: TReq_Gun: not offered"},
    };
    for (const auto& c : cases) {
        seats[c.seat]->Send(*TTessaro_Service_Decoders().Decode(c.request, "{}"));
        EXPECT_TRUE(log.WaitFor(c.logged)) << c.request;
        auto menu = seats[c.seat]->Wait<TEvent_Menu>("TEvent_Menu");
        ASSERT_TRUE(menu) << c.request;
        EXPECT_EQ(menu->Can_Eat, c.seat == 1) << c.request;
        EXPECT_EQ(menu->Can_Pon, c.seat == 2) << c.request;
        EXPECT_EQ(menu->Can_Hu, c.seat != 2) << c.request;
        EXPECT_FALSE(menu->Can_Gun) << c.request;
        EXPECT_TRUE(RoundOf(1, 29) == before) << c.request;
    }
    // Everybody lets it go: the next player draws.
    for (int s = 1; s <= 3; ++s)
        seats[s]->Send(TReq_Cancel());
    auto draw = seats[0]->Wait<TEvent_GetPa>("TEvent_GetPa");
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->PlayerNo, 1);
    EXPECT_EQ(draw->SeaPa_ary->back(), 5);
    for (auto& p : seats)
        EXPECT_TRUE(p->faults.empty()) << Faults(*p);
}

// The banker is a person with only 101 chips who discards into a computer
// player's win: it pays what it holds, and the computer player gets just that.
class ShortStackTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        OnGameThread([&] {
            // The first round only: the same wall every round would keep one banker forever.
            core->Tables().Context().arrange =
                [first = true](const Lobby::Room&, int banker) mutable -> std::optional<rules::Wall> {
                if (!std::exchange(first, false))
                    return std::nullopt;
                return rules_test::arrangedWall(
                    banker, {"傌車車車馬馬相", "帥仕相俥炮兵兵", "傌傌卒兵仕象包", "將士象車卒包士"}, "將");
            };
            return 0;
        });
    }
};

TEST_F(ShortStackTest, APayerPaysNoMoreThanItHolds) {
    auto p = SignInWith("short-stack", 101);
    p->Enter(1, 1);
    ASSERT_TRUE(p->Wait<TRet_Enter_Room>("TRet_Enter_Room"));
    p->Send(TReq_Start_Game());
    ASSERT_TRUE(p->Wait<TEvent_Wait_PutPa>("TEvent_Wait_PutPa"));
    TReq_PutPa discard;
    discard.PutPa = 5;
    p->Send(discard);
    auto over = p->PlayUntil("TEvent_RoundOver");
    ASSERT_TRUE(over);
    const auto& seats = p->Players();
    EXPECT_TRUE(seats[1].Winner);
    EXPECT_TRUE(seats[0].Loster);
    EXPECT_EQ(seats[0].Score, -101);
    EXPECT_EQ(seats[1].Score, 101);
    EXPECT_EQ(seats[0].Chip, 0);
    EXPECT_EQ(StoredChips(p->uid), 0);
    // It plays the game to its end and is then sent back to the lobby.
    auto removed = p->PlayUntil("TEvent_Leave_Room", 30s);
    ASSERT_TRUE(removed);
    auto ev = std::static_pointer_cast<TEvent_Leave_Room>(removed->record);
    EXPECT_EQ(ev->UId, p->uid);
    EXPECT_NE(ev->Message->find("新手場需要至少 101 點"), std::string::npos) << *ev->Message;
    EXPECT_EQ(p->rounds_over, static_cast<int>(std::count_if(p->log.begin(), p->log.end(), [](const auto& l) {
                  return l.rfind("TEvent_Start_Round", 0) == 0;
              })));
    EXPECT_EQ(Seated(1, 1), 0);
    EXPECT_TRUE(p->faults.empty()) << Faults(*p);
}

// The wall of the claim race: the person at seat 0 (the banker) discards 傌
// into the win of the person at seat 1; seats 2 and 3 are computer players.
// A person who leaves in that round, with the discard or after the win is
// announced, still pays.
class LeaveAfterWinTest : public ClaimRaceTest {
protected:
    void SetUp() override {
        ClaimRaceTest::SetUp();
        // The pause after the win is long enough to leave in.
        OnGameThread([&] {
            core->Tables().Context().timing.claimed = 400ms;
            return 0;
        });
    }
};

TEST_F(LeaveAfterWinTest, APersonWhoLeavesDuringTheRoundPaysForIt) {
    struct Case {
        const char* name;
        int room;
        bool after_win; // else right after the discard, before the claims
    };
    const Case cases[] = {{"after the win is announced", 3, true}, {"with the discard", 4, false}};
    for (const auto& c : cases) {
        auto a = Sit(std::string("pays-a ") + c.name, 1, c.room);
        auto b = Sit(std::string("pays-b ") + c.name, 1, c.room);
        const int a_uid = a->uid, b_uid = b->uid;
        const int a_chips = StoredChips(a_uid), b_chips = StoredChips(b_uid);
        b->Send(TReq_Start_Game());
        ASSERT_TRUE(a->Wait<TEvent_Wait_PutPa>("TEvent_Wait_PutPa")) << c.name;
        ASSERT_EQ(a->Seat(), 0) << c.name;
        TReq_PutPa discard;
        discard.PutPa = 5; // 傌
        a->Send(discard);
        if (c.after_win) {
            ASSERT_TRUE(b->PlayUntil("TEvent_Hu")) << c.name;
            ASSERT_TRUE(a->Wait<TEvent_Hu>("TEvent_Hu")) << c.name;
        }
        a->Send(TReq_Leave_Room());
        ASSERT_TRUE(b->PlayUntil("TEvent_RoundOver")) << c.name;
        const auto& seats = b->Players();
        EXPECT_EQ(seats[0].Id, a_uid) << c.name;
        EXPECT_TRUE(seats[0].Loster) << c.name;
        EXPECT_TRUE(seats[1].Winner) << c.name;
        EXPECT_LT(seats[0].Score, 0) << c.name;
        EXPECT_EQ(StoredChips(a_uid), a_chips + seats[0].Score) << c.name;
        EXPECT_EQ(StoredChips(b_uid), b_chips + seats[1].Score) << c.name;
        EXPECT_TRUE(b->faults.empty()) << c.name << Faults(*b);
    }
}

} // namespace
} // namespace server
