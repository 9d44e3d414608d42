#include "ClientAtTable.h"
#include "TableFixture.h"
#include "server/Store.h"
#include "server/table/TableService.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "table/TTessaro_Client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace server {
namespace {

using namespace std::chrono_literals;
using IDs = TEventArgs::IDs;
using test::ClientAtTable;

// The real client core of the game, signed in to the server under test.
class ClientGameTest : public test::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        client_dir = std::filesystem::path(dir.Path()) / "client";
        std::filesystem::create_directories(client_dir);
        client = std::make_unique<ClientAtTable>(core->Port(), "client-core", client_dir);
        ASSERT_TRUE(client->SignIn());
    }
    void TearDown() override {
        client.reset();
        TableFixture::TearDown();
    }

    void EnterRoom(int area, int room) {
        TClient::Instance().Area_Id = area;
        TClient::Instance().Room_Id = room;
        ClientAtTable::Table().Req_Enter_Room();
        ASSERT_TRUE(client->Until(IDs::Ret_Enter_Room));
        ASSERT_EQ(TClient::Instance().Room_Id, room);
    }

    // The player's chips after each settled round, from the store's chip log.
    std::vector<int> SettledTotals(int uid) const {
        std::vector<int> totals;
        sqlite3* db = nullptr;
        const auto file = std::filesystem::path(dir.Path()) / "tessaro.db";
        if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(
                    db, "SELECT total FROM chips WHERE uid = ?1 AND reason LIKE 'table %' ORDER BY id", -1,
                    &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_int(st, 1, uid);
                while (sqlite3_step(st) == SQLITE_ROW)
                    totals.push_back(sqlite3_column_int(st, 0));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return totals;
    }

    std::size_t Count(IDs id) const { return std::count(client->events.begin(), client->events.end(), id); }

    std::filesystem::path client_dir;
    std::unique_ptr<ClientAtTable> client;
};

// One client and three computer players play a seeded game of four rounds to
// the end. The client's own checks run at every event; at every round over
// the chips the client shows for the player are the stored ones and those of
// the user directory.
TEST_F(ClientGameTest, OneClientAndThreeComputerPlayersPlayASeededGameOfFourRoundsToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(EnterRoom(1, 1));
    const int uid = client->Uid();
    const int start_chips = StoredChips(uid);
    long won = 0, net = 0;
    std::vector<int> rounds;
    std::vector<int> shown; // the chips shown after each round that moved them
    client->on_event = [&](IDs id) {
        if (id != IDs::Event_RoundOver)
            return;
        const auto& t = ClientAtTable::Table();
        const TCmd_Player* own = ClientAtTable::Table().Get_Cmd_Player(uid);
        ASSERT_NE(own, nullptr);
        won += std::max(0, own->Score);
        net += own->Score;
        rounds.push_back(t.Round);
        if (own->Score != 0)
            shown.push_back(own->Chip);
        EXPECT_EQ(own->Chip, TUsers::Instance().Owner()->Chip) << "round " << t.Round;
    };
    ClientAtTable::Table().Req_Start_Game();
    ASSERT_TRUE(client->Until(IDs::Event_Start_Game));
    // After the fourth banker round the table waits for players again.
    ASSERT_TRUE(client->Until(IDs::Event_Wait_Join, 60s)) << test::Lines(client->faults);

    EXPECT_TRUE(client->faults.empty()) << test::Lines(client->faults);
    EXPECT_EQ(Count(IDs::Ret_Start_Game), 1u);
    EXPECT_EQ(Count(IDs::Event_Start_Round), rounds.size());
    ASSERT_GE(rounds.size(), 4u);
    // Round counts the banker rounds: it stays with a banker who keeps the seat.
    EXPECT_EQ(rounds.front(), 0);
    EXPECT_EQ(rounds.back(), 3);
    EXPECT_TRUE(std::is_sorted(rounds.begin(), rounds.end()));
    int computers = 0;
    for (const auto& seat : client->last_round)
        computers += seat.Id == 0 && seat.AvatarNo >= 1 && seat.AvatarNo <= 5;
    EXPECT_EQ(computers, 3);
    EXPECT_GT(Count(IDs::Event_Want_PutPa), 0u);
    EXPECT_EQ(StoredChips(uid), start_chips + net);
    // Each round's chips as stored when it was settled (the client may read a
    // round over after the next round was settled: its pauses are a few ms).
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, SettledTotals(uid));
    auto row = core->Data().LeaderOf(uid);
    EXPECT_EQ(row ? row->score : 0, won);
    // No message was dropped by the client for breaking the table's sizes.
    EXPECT_FALSE(log.Contains(" dropped: "));
}

// The connection drops at the player's own turn; the computer plays the seat
// meanwhile, and after signing in again the player is back at it: the first
// table message gives the client the whole table again, its own hand as the
// server holds it.
TEST_F(ClientGameTest, AClientWhoseConnectionDropsMidRoundSignsInAgainAndIsBackAtItsSeat) {
    ASSERT_NO_FATAL_FAILURE(EnterRoom(1, 5));
    const int uid = client->Uid();
    client->answer = false;
    ClientAtTable::Table().Req_Start_Game();
    ASSERT_TRUE(client->Until(IDs::Event_Want_PutPa));
    const int seat = client->Seat();
    ASSERT_GE(seat, 0);

    client->Drop();
    ASSERT_TRUE(log.WaitFor("gone from room 1-5", 5s));
    EXPECT_TRUE(OnGameThread([&] { return core->Tables().Find(1, 5)->HoldsSeat(uid); }));

    ASSERT_TRUE(client->SignIn());
    ASSERT_EQ(client->Uid(), uid);
    // Room_Id still names the room of the last reply.
    ASSERT_NO_FATAL_FAILURE(EnterRoom(1, 5));
    // Unanswered, the next own turn holds the table still while it is compared.
    ASSERT_TRUE(client->Until(IDs::Event_Want_PutPa));
    const auto& t = ClientAtTable::Table();
    ASSERT_EQ(client->Seat(), seat);
    EXPECT_FALSE(t.Get_AI_Flag());
    struct Held {
        std::vector<int> hand, sea;
        int front = 0, end = 0;
    };
    Held server = OnGameThread([&] {
        const rules::Round* round = core->Tables().Find(1, 5)->CurrentRound();
        return Held{round->hand(seat).concealed, round->sea(), round->wall().front(), round->wall().end()};
    });
    EXPECT_EQ(*t.Player_List[seat].HandPa_ary, server.hand);
    EXPECT_EQ(t.SeaPa_ary.value_or(std::vector<int>{}), server.sea);
    EXPECT_EQ(t.Chess_Idx, server.front);
    EXPECT_EQ(t.Chess_End, server.end);

    // Played on from here, the round ends with the player still seated.
    client->answer = true;
    const std::size_t from = client->events.size();
    ClientAtTable::Table().Req_PutPa(server.hand.back(), false);
    ASSERT_TRUE(client->Until(IDs::Event_RoundOver));
    EXPECT_GT(client->events.size(), from);
    EXPECT_EQ(client->Seat(), seat);
    EXPECT_TRUE(client->faults.empty()) << test::Lines(client->faults);
}

} // namespace
} // namespace server
