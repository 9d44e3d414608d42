// The console's lobby and table commands against the real clients and a
// loopback frame server.

#include "cli/Console.h"
#include "cli/Lobby_Commands.h"
#include "cli/Request_Table.h"
#include "cli/State_Watch.h"
#include "cli/Table_Commands.h"
#include "lobby/Loopback_Session.h"
#include "lobby/TTitle_Cmds.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// Fixture that runs typed console lines against a loopback server. What the console prints
// collects in FOut, and what a request sends is read back from FServer, so a test can check both
// ends of a command.
class ProtocolCommandsTest : public test_support::Loopback_Session {
protected:
    // The base SetUp comes last, against the usual habit: with it first, the session could start
    // before there are clients to take its messages.
    void SetUp() override {
        cli::Add_Lobby_Commands(FConsole, FRequests); // makes both clients before any message
        cli::Add_Table_Commands(FConsole, FRequests);
        FRequests.Add_Command(FConsole);
        FWatch.Add_Command();
        Loopback_Session::SetUp();
    }

    // An absent message becomes a readable text instead of an empty optional being dereferenced,
    // so a request that sends nothing fails its comparison with a clear reason.
    std::string Body_Of_Next() {
        const auto m = FServer.Read_Message();
        return m ? m->Body : "(nothing sent)";
    }

    // Members are built in the order they are declared: the console needs the stream and the watch
    // needs the console, so these lines must keep their order.
    std::ostringstream FOut;
    cli::Console FConsole{FOut};
    cli::Request_Table FRequests;
    cli::State_Watch FWatch{FConsole};
};

TEST_F(ProtocolCommandsTest, ReqSendsTheClientsRequestsWithTheirArguments) {
    // The area and room picked here are not given again below: Req_Room_List takes the 2, and
    // Req_Enter_Room takes both the 2 and the 17.
    FConsole.Execute("pick 2 17");
    EXPECT_EQ(Client().Area_Id, 2);
    EXPECT_EQ(Client().Room_Id, 17);
    // Each right-hand text is the end of the body, closing brace included, so fields that come
    // before Job_Id are left out of the comparison. The arguments must arrive as JSON numbers and
    // booleans, not as quoted strings. The command name and the Job_Id may differ, as Req_Marques
    // and TReq_Marquee do.
    const std::pair<const char*, const char*> cases[] = {
        {"req Req_Room_List true", R"("Job_Id":"TReq_Room_List","Area_Id":2,"Get_User_Data":true})"},
        {"req Req_Free_Chip 1", R"("Job_Id":"TReq_Free_Chip","Type":1})"},
        {"req Req_LeaderBoard_Data 12", R"("Job_Id":"TReq_LeaderBoard_Data","Idx":12})"},
        {"req Req_Marques", R"("Job_Id":"TReq_Marquee","Id":0})"},
        {"req Req_Enter_Room", R"("Job_Id":"TReq_Enter_Room","Area_Id":2,"Room_Id":17})"},
        {"req Req_PutPa 5 false", R"("Job_Id":"TReq_PutPa","PutPa":5,"TenPa":false})"},
        {"req Req_AGun -3", R"("Job_Id":"TReq_AGun","AGun_Pa":-3})"},
        {"req Req_Hu", R"("Job_Id":"TReq_Hu"})"},
    };
    for (const auto& [line, tail] : cases) {
        FConsole.Execute(line);
        // One message is read for each line, so a request that sent two would shift the bodies of
        // the cases after it.
        const std::string body = Body_Of_Next();
        EXPECT_TRUE(body.ends_with(tail)) << line << " sent " << body;
    }

    // Every error names its command, also those of the argument readers that pick shares with req; a bad
    // pick changes neither the area nor the room.
    const std::pair<const char*, const char*> errors[] = {
        {"req", "req: usage: req NAME [ARGS]"},
        {"req Req_Nothing", "req: unknown request \"Req_Nothing\""},
        {"req Req_PutPa 5", "req: usage: req Req_PutPa PA TEN"},
        {"req Req_PutPa five false", "req: PA must be a whole number, not \"five\""},
        {"req Req_PutPa 5 yes", "req: TEN must be true or false, not \"yes\""},
        {"req Req_Title_Data now", "req: usage: req Req_Title_Data"},
        {"req Req_Set_AI", "req: Req_Set_AI needs a seat of the signed-in player in the game (the table's "
                           "messages from Event_Start_Game on bring it)"},
        {"pick", "pick: usage: pick AREA [ROOM]"},
        {"pick 4 1", "pick: no area 4 (1 new players, 2 professionals, 3 rich players)"},
        {"pick 0", "pick: no area 0 (1 new players, 2 professionals, 3 rich players)"},
        {"pick one", "pick: AREA must be a whole number, not \"one\""},
        {"pick 1 -1", "pick: no room -1 (0 any room with a free seat, else from 1)"},
        {"pick 1 x", "pick: ROOM must be a whole number, not \"x\""},
        {"watch", "watch: usage: watch AREA...|off"},
        {"state nowhere", "state: unknown area \"nowhere\" (lobby|table)"},
    };
    for (const auto& [line, message] : errors) {
        // Execute has to leave by the exception. ADD_FAILURE is reached only when it returns, and
        // as it is not fatal the remaining lines are still tried.
        try {
            FConsole.Execute(line);
            ADD_FAILURE() << line << " was accepted";
        } catch (const cli::Command_Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // Checked once after the whole table, so a message sent by any of the bad lines would turn up
    // here.
    EXPECT_FALSE(FServer.Read_Message(100ms)); // nothing sent for a bad line
    EXPECT_EQ(Client().Area_Id, 2);
    EXPECT_EQ(Client().Room_Id, 17);
}

TEST_F(ProtocolCommandsTest, HelpExplainsEveryRequestAndItsArguments) {
    FConsole.Execute("help");
    const std::string help = FOut.str();
    // The help is checked against itself: the names in the brackets after this usage line are cut
    // out, and each is then looked up further on. A new request is covered without a change here,
    // as long as that list names it.
    const auto names_at = help.find("help: req NAME [ARGS]");
    ASSERT_NE(names_at, std::string::npos) << help;
    // Each request that the req line names has a line of its own with its arguments and their meaning.
    std::istringstream names(
        help.substr(help.find('(', names_at) + 1, help.find(')', names_at) - help.find('(', names_at) - 1));
    int requests = 0;
    // Skipping white space before each name drops the blank or line break after a comma, so "A, B"
    // gives "A" and "B". The last name ends with the stream, because the closing bracket was cut
    // off.
    for (std::string name; std::getline(names >> std::ws, name, ',');) {
        ++requests;
        // The blank after the name keeps a name from matching the line of a longer one that starts
        // the same way.
        const auto line = help.find("help:   " + name + " ");
        ASSERT_NE(line, std::string::npos) << name << " not explained in:\n" << help;
        const std::string text = help.substr(line, help.find('\n', line) - line);
        // The prefix "help:   " is eight characters long and holds a run of blanks itself, so the
        // search for the gap starts behind it.
        const auto gap = text.find("  ", 8); // between the usage and its meaning
        EXPECT_TRUE(gap != std::string::npos && text.find_first_not_of(' ', gap) != std::string::npos)
            << "no meaning: " << text;
    }
    // A lower bound, so that a list cut short by a parsing slip does not pass with few or no names
    // looked at.
    EXPECT_GE(requests, 20);
    for (const char* part : {"help:   Req_PutPa PA TEN", "TEN true: declare ready", "the word true or false",
                             "1-7 the red pieces", "8-14 the black ones", "Req_Free_Chip KIND",
                             "KIND 1: after a watched video", "Req_LeaderBoard_Data IDX", "(0 the first)"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " not in:\n" << help;
    }
}

TEST_F(ProtocolCommandsTest, TheTableStateIsOneJsonLineWithUsersById) {
    TEvent_Start_Round round;
    round.User_ary = std::vector<TCmd_User>{TCmd_User{Owner_Id, 0, std::nullopt, 1, "阿明", 900},
                                            TCmd_User{602, 1, "https://h/p.png", 0, "老王", 800}};
    round.Player_ary.emplace();
    // The seats are in another order than the users above, and two are empty with id 0. The
    // expected User_List holds just the two real users.
    for (int id : {602, Owner_Id, 0, 0}) {
        TCmd_Player p;
        p.Id = id;
        // The 950 differs from the 900 in the owner's user record, so the Chip expected below can
        // only be the one from the player record.
        p.Chip = id == Owner_Id ? 950 : 0;
        p.HandPa_ary = std::vector<int>{1, -1};
        round.Player_ary->push_back(p);
    }
    round.Round = 5;
    round.Dice_ary = std::vector<int>{0, 5, 2};
    // Switched on before the event is delivered, since the printed line is compared with the state
    // at the end.
    FConsole.Execute("watch table");
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Start_Round, round));
    const std::string state = cli::Table_State();
    EXPECT_EQ(state.find('\n'), std::string::npos);
    for (const char* part : {R"({"Base_Bet":)", R"("User_List":[501,602])", R"("Round":5,"BankerNo":1,)",
                             R"("Dice_ary":[0,5,2])", R"("Is_Join_Game":true)", R"("PutPa":0)",
                             R"({"Id":501,"Score":0,"Chip":950,"HandPa":false,"HandPa_ary":[1,-1],)"}) {
        EXPECT_NE(state.find(part), std::string::npos) << part << " not in " << state;
    }
    // The watch printed the same state after the event.
    EXPECT_NE(FOut.str().find("state: " + state + "\n"), std::string::npos) << FOut.str();

    FConsole.Execute("watch off");
    // Emptying the stream drops what was printed so far, so the second delivery of the same event
    // must add nothing.
    FOut.str("");
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Start_Round, round));
    EXPECT_EQ(FOut.str(), "");
    EXPECT_THROW(FConsole.Execute("watch board"), cli::Command_Error);
}

TEST_F(ProtocolCommandsTest, TheLobbyStateShowsFiguresLinesAndLeaderboardRows) {
    TRet_Title_Data title;
    title.Chip = 2500;
    title.Rank = 3;
    title.Free_Chip = 2000;
    TRet_Room_List rooms;
    rooms.Room_Data_ary = std::vector<TCmd_Room_Data>{{7, std::vector<int>{Owner_Id, 0, 0, 0}}};
    TEvent_Marquee push;
    push.Marquee = TMarquee{0, "恭喜"};
    TRet_LeaderBoard board;
    board.Total_LeaderBoard_User_Count = 4;
    board.Idx = 2;
    board.UId = Owner_Id;
    board.Chip = 2500;
    board.Score = 123;
    // All four messages are delivered before the state is read, as the expected parts draw on each
    // of them.
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_LeaderBoard, title, rooms, push, board));
    // The leaderboard's score of 123 must show only in the owner's row, while the Score beside
    // Owner_Chip stays 0 because the title data set none. The UId of the message appears there as
    // User_Data.
    const std::string state = cli::Lobby_State();
    for (
        const char* part :
        {R"({"Owner_Chip":2500,"Score":0,"Rank":3,)", R"("Free_Chip":2000,"Old_Chip":0,)",
         R"("Room_Data_ary":[{"Room_Id":7,"User_ary":[501,0,0,0]}])",
         R"("Temp_Items":[{"Id":0,"Text":"恭喜"}])", R"("Total_CC":4,"Update_Total_CC_Flag":true,)",
         R"("Owner_LeaderBoard_User_Data":{"Idx":2,"User_Data":501,"Score":123,"Update_DateTime":null,"Flag":1})"}) {
        EXPECT_NE(state.find(part), std::string::npos) << part << " not in " << state;
    }
}

} // namespace
