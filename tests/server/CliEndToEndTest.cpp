// The real tessaro-server program driven by the real tessaro-cli (the session,
// lobby and table clients of the game) through scripts, and through a
// session whose next command depends on what the cli printed.

#include "ProgramsFixture.h"
#include "net/Record.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace server {
namespace {

using e2e::CliEndToEndTest;
using e2e::kSignIn;
using e2e::Read;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the game test reads of the cli's "state" lines (the other members of
// each line are skipped).
struct Users_View {
    std::optional<int> Owner;
    TESSARO_RECORD(Users_View, Owner)
};

struct Lobby_View {
    std::optional<int> Owner_Chip;
    int NewPlayer_Base_Bet = 0;
    TESSARO_RECORD(Lobby_View, Owner_Chip, NewPlayer_Base_Bet)
};

struct Table_View {
    int Base_Bet = 0;
    TArray<int> User_List;
    TArray<TCmd_Player> Player_List;
    int Round = 0;
    int Chess_Idx = 0;
    int Chess_End = 0;
    int PlayerNo = 0;
    int PutPa = 0;
    TArray<int> SeaPa_ary;
    bool Can_Gun = false;
    bool Can_GMo = false;
    bool Can_Pon = false;
    bool Can_Hu = false;
    bool Is_Join_Game = false;
    TESSARO_RECORD(Table_View, Base_Bet, User_List, Player_List, Round, Chess_Idx, Chess_End, PlayerNo, PutPa,
                   SeaPa_ary, Can_Gun, Can_GMo, Can_Pon, Can_Hu, Is_Join_Game)
};

template <class View> View Parse_State(const std::string& line) {
    View view;
    net::From_Json(view, std::string_view(line).substr(std::string_view("state: ").size()));
    return view;
}

TEST_F(CliEndToEndTest, TheCliSignsInAndGetsTheLobby) {
    int cli = StartCli("E2E-DEVICE", std::string(kSignIn) + "state users\n"
                                                            "watch lobby\n"
                                                            "req Req_Title_Data\n"
                                                            "wait-event Ret_Title_Data 5\n"
                                                            "req Req_Player_CC\n"
                                                            "wait-event Ret_Player_CC 5\n"
                                                            "req Req_Marques\n"
                                                            "wait-event Ret_Marquee 5\n"
                                                            "req Req_LeaderBoard\n"
                                                            "wait-event Ret_LeaderBoard 5\n"
                                                            "pick 1\n"
                                                            "req Req_Room_List true\n"
                                                            "wait-event Ret_Room_List 5\n"
                                                            "quit\n");
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);
    // The lobby state follows every lobby message (the receive thread's log
    // lines may fall in between).
    std::vector<std::pair<std::string, std::string>> after; // event line, the line after it
    std::istringstream lines(Output(cli));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("log: ", 0) == 0)
            continue;
        if (!after.empty() && after.back().second.empty())
            after.back().second = line;
        const bool lobby_event = line.rfind("event: Ret_", 0) == 0 &&
                                 line.rfind("event: Ret_Connected", 0) != 0 &&
                                 line.rfind("event: Ret_Login", 0) != 0;
        if (lobby_event) // a keep-alive may come in between: its state line is not looked at
            after.emplace_back(line, "");
    }
    ASSERT_EQ(after.size(), 5u) << Output(cli);
    EXPECT_EQ(after[1].first, "event: Ret_Player_CC {}");
    for (const auto& [event, next] : after)
        EXPECT_EQ(next.rfind("state: {\"Owner_Chip\":10000,", 0), 0u) << event << "\n" << next;
    const std::string& lobby = after.back().second;
    for (const char* part : {"\"NewPlayer_Base_Bet\":100,", "\"RichPlayer_Base_Bet\":10000,",
                             "\"Free_Chip\":2000,", "{\"Room_Id\":30,\"User_ary\":[0,0,0,0]}]"})
        EXPECT_NE(lobby.find(part), std::string::npos) << part << " not in " << lobby;
    EXPECT_NE(State(cli, "Owner").find("10000"), std::string::npos) << State(cli, "Owner");
}

TEST_F(CliEndToEndTest, ASecondCliOfTheSameDeviceSignsTheFirstOut) {
    // The server sends the sign-out and closes; when both reach the client
    // before one frame, the lost connection is delivered first (socket
    // events precede the frame's messages), so the script waits for the
    // end of the connection and the sign-out is looked for in the output.
    int first = StartCli("TWICE", std::string(kSignIn) + "wait-event Ret_Discounted 20\n"
                                                         "quit\n");
    ASSERT_TRUE(WaitOutput(first, "event: Ret_Login ")) << Output(first);
    int second =
        StartCli("TWICE", std::string(kSignIn) + "req Req_Title_Data\nwait-event Ret_Title_Data 5\nquit\n");
    EXPECT_EQ(WaitCli(second), 0) << Output(second);
    EXPECT_EQ(WaitCli(first), 0) << Output(first);
    EXPECT_NE(Output(first).find("event: Event_Logout {}\n"), std::string::npos) << Output(first);
}

TEST_F(CliEndToEndTest, ARefusalReachesTheConsoleWhereTheProtocolCarriesItAndElseTheServersLog) {
    int cli = StartCli("REFUSED", std::string(kSignIn) + "state users\n"
                                                         "pick 1 9999\n"
                                                         "req Req_Enter_Room\n"
                                                         "wait-event Event_Leave_Room 5\n"
                                                         "req Req_Start_Game\n" // not at a table: no reply
                                                         "req Req_Title_Data\n"
                                                         "wait-event Ret_Title_Data 5\n"
                                                         "quit\n");
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);
    EXPECT_NE(Output(cli).find("\nnotice: Event_Leave_Room: 沒有這個房間。\n"), std::string::npos)
        << Output(cli);
    const auto owner = Parse_State<Users_View>(State(cli, "Owner")).Owner;
    ASSERT_TRUE(owner) << Output(cli);
    // The server handled the start before the title data, so its line is written by now.
    const std::string log = Read(Root() / "server.err");
    EXPECT_NE(log.find(" uid " + std::to_string(*owner) + ": refused: TReq_Start_Game when not at a table"),
              std::string::npos)
        << log;
}

TEST_F(CliEndToEndTest, ChipsAndProfileSurviveARestartOfTheServer) {
    int cli = StartCli("KEEPER", std::string(kSignIn) +
                                     "req Req_Free_Chip 1\n"
                                     "wait-event Ret_Free_Chip 5\n"
                                     "send TClient_Service TReq_Update_ProFile {\"Sex\": 0, \"Image_No\": 3, "
                                     "\"NickName\": \"不變\"}\n"
                                     "wait-event Ret_Update_ProFile 5\n"
                                     "quit\n");
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);
    StopServer();
    StartServer();
    int again = StartCli("KEEPER", std::string(kSignIn) + "state users\nquit\n");
    ASSERT_EQ(WaitCli(again), 0) << Output(again);
    auto users = State(again, "Owner");
    EXPECT_NE(users.find("12000"), std::string::npos) << users;
    EXPECT_NE(users.find("不變"), std::string::npos) << users;
}

// The player of the game test: what it answers to each table event, read from
// the table state that the watch prints after the event, and what it checks.
class Table_Player {
public:
    explicit Table_Player(int uid) : FUid(uid) {}

    // The commands that answer the event ("" for none); checks the state first.
    std::string Answer(const std::string& event, const Table_View& table) {
        const auto& seats = *table.Player_List;
        const int me = Seat_Of(seats);
        const bool dealt = event != "Ret_Enter_Room" && event != "Event_Wait_Join" &&
                           event != "Ret_Start_Game" && event != "Event_Start_Game";
        if (dealt) // never another player's pieces before the round over (which Answer is not given)
            Check_Hidden_Hands(event, seats, me);
        EXPECT_LE(table.Chess_Idx, table.Chess_End) << event;
        if (event == "Event_PutPa" && table.PlayerNo == me && FDiscard) {
            Check_Own_Discard(table, seats[me]);
            FDiscard.reset();
        }
        if (event == "Event_Want_PutPa") {
            if (table.Can_GMo)
                return "req Req_GMo\n";
            // The drawn piece, which is the last code (or the last code left after a claim).
            const std::vector<int>& hand = *seats[me].HandPa_ary;
            FDiscard = hand.back();
            FHand_Before = hand;
            return "req Req_PutPa " + std::to_string(hand.back()) + " false\n";
        }
        if (event == "Event_Menu") {
            ++Claim_Offers;
            if (table.Can_Hu)
                return "req Req_Hu\n";
            if (table.Can_Pon)
                return "req Req_Pon\n";
            if (table.Can_Gun)
                return "req Req_Gun\n";
            return "req Req_Cancel\n"; // runs are declined
        }
        return "";
    }

    int Seat_Of(const std::vector<TCmd_Player>& seats) const {
        for (std::size_t i = 0; i < seats.size(); ++i)
            if (seats[i].Id == FUid)
                return static_cast<int>(i);
        return -1;
    }

    int Own_Discards = 0;
    int Claim_Offers = 0;

private:
    // The own hand in full, every other hand face down.
    void Check_Hidden_Hands(const std::string& event, const std::vector<TCmd_Player>& seats, int me) {
        ASSERT_EQ(seats.size(), 4u) << event;
        ASSERT_GE(me, 0) << event;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            const std::vector<int>& hand = *seats[i].HandPa_ary;
            const auto hidden = std::count(hand.begin(), hand.end(), -1);
            if (static_cast<int>(i) == me)
                EXPECT_EQ(hidden, 0) << event;
            else
                EXPECT_EQ(hidden, static_cast<long>(hand.size())) << event << " seat " << i;
        }
    }
    // The piece asked for left the hand and lies last in the sea.
    void Check_Own_Discard(const Table_View& table, const TCmd_Player& seat) {
        ++Own_Discards;
        EXPECT_EQ(table.PutPa, *FDiscard);
        ASSERT_TRUE(table.SeaPa_ary && !table.SeaPa_ary->empty());
        EXPECT_EQ(table.SeaPa_ary->back(), *FDiscard);
        const std::vector<int>& hand = *seat.HandPa_ary;
        EXPECT_EQ(hand.size() + 1, FHand_Before.size());
        EXPECT_EQ(std::count(hand.begin(), hand.end(), *FDiscard) + 1,
                  std::count(FHand_Before.begin(), FHand_Before.end(), *FDiscard));
    }

    int FUid;
    std::optional<int> FDiscard;
    std::vector<int> FHand_Before;
};

TEST_F(CliEndToEndTest, TheCliSitsAtATableStartsAGameWithComputerPlayersAndPlaysToRoundOver) {
    ::signal(SIGPIPE, SIG_IGN); // a client that ended early fails the test, not the process
    const int cli = StartCliWithInput("PLAYER");
    ASSERT_TRUE(Send(cli, std::string(kSignIn) +
                              "state users\n"
                              "req Req_Title_Data\n"
                              "wait-event Ret_Title_Data 5\n"
                              "state lobby\n"
                              "pick 1 0\n" // the new players' area, a room with a free seat
                              "watch table\n"
                              "req Req_Enter_Room\n"
                              "wait-event Event_Wait_Join 5\n"
                              "req Req_Start_Game\n"));

    std::optional<Users_View> users;
    std::optional<Lobby_View> lobby;
    std::optional<Table_View> over;
    std::optional<Table_Player> player;
    std::string event;   // the last event, until the state after it
    bool seated = false; // the watch prints the table after every event from entering on
    std::string transcript;
    std::size_t offset = 0;
    const auto until = std::chrono::steady_clock::now() + 90s;
    while (!over) {
        const auto line = NextLine(cli, offset, until);
        ASSERT_TRUE(line) << "no round over within the time:\n" << transcript;
        if (line->rfind("log: ", 0) == 0)
            continue; // the receive thread's lines may fall between an event and its state
        transcript += line->substr(0, 200) + "\n";
        if (line->rfind("event: ", 0) == 0) {
            ASSERT_TRUE(event.empty() || !seated) << "no state after " << event << ":\n" << transcript;
            event = line->substr(7, line->find(' ', 7) - 7);
            seated = seated || event == "Ret_Enter_Room";
            if (!seated)
                event.clear();
            continue;
        }
        ASSERT_EQ(line->rfind("state: ", 0), 0u) << transcript;
        if (event.empty()) { // the commands' own state lines
            if (line->rfind("state: {\"Owner\":", 0) == 0)
                users = Parse_State<Users_View>(*line);
            else if (line->rfind("state: {\"Owner_Chip\":", 0) == 0)
                lobby = Parse_State<Lobby_View>(*line);
            continue;
        }
        ASSERT_TRUE(users && users->Owner && lobby) << transcript;
        if (!player)
            player.emplace(*users->Owner);
        const auto table = Parse_State<Table_View>(*line);
        EXPECT_EQ(table.Base_Bet, lobby->NewPlayer_Base_Bet) << event;
        if (event == "Event_RoundOver") {
            over = table;
        } else if (const std::string answer = player->Answer(event, table); !answer.empty()) {
            ASSERT_TRUE(Send(cli, answer)) << transcript;
        }
        if (::testing::Test::HasFatalFailure())
            return;
        event.clear();
    }
    ASSERT_TRUE(Send(cli, "state users\nquit\n"));
    EndInput(cli);
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);

    // The game was played by the cli's requests, and the round over settles it.
    EXPECT_GE(player->Own_Discards, 1) << transcript;
    const std::vector<TCmd_Player>& seats = *over->Player_List;
    ASSERT_EQ(seats.size(), 4u);
    const int me = player->Seat_Of(seats);
    ASSERT_GE(me, 0);
    EXPECT_TRUE(over->Is_Join_Game);
    EXPECT_EQ(std::count_if(seats.begin(), seats.end(), [](const TCmd_Player& p) { return p.Id == 0; }), 3)
        << "three computer players";
    EXPECT_EQ(std::accumulate(seats.begin(), seats.end(), 0,
                              [](int sum, const TCmd_Player& p) { return sum + p.Score; }),
              0)
        << transcript;
    for (const TCmd_Player& p : seats) {
        if (p.Winner) {
            EXPECT_GT(p.Score, 0);
        }
        if (p.Loster) {
            EXPECT_LT(p.Score, 0);
        }
        ASSERT_TRUE(p.HuTai_ary && p.HuTai_Banker_ary);
        EXPECT_EQ(p.HuTai_ary->size(), 20u);
        EXPECT_EQ(p.HuTai_Banker_ary->size(), 2u);
    }
    ASSERT_TRUE(lobby->Owner_Chip);
    EXPECT_EQ(seats[me].Chip, *lobby->Owner_Chip + seats[me].Score);
    // The seat's chips reached the signed-in player's record.
    EXPECT_NE(State(cli, "Owner").find("\"Chip\":" + std::to_string(seats[me].Chip) + ","), std::string::npos)
        << State(cli, "Owner");
}

} // namespace
} // namespace server
