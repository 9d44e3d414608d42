/*
 * Turns typed words into lobby requests and prints what the lobby singletons hold.
 * Add_Lobby_Commands binds each request name to a TTitle_Client method in the request table, adds
 * pick, and registers Lobby_State for the lobby area. Requests return no value here; what the
 * singletons hold is read separately by Lobby_State. Pick sends nothing: it stores the choice in
 * the shared TClient, whose Area_Id and Room_Id also show in the session state.
 */
#include "cli/Lobby_Commands.h"

#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TMarquees.h"
#include "lobby/TTitle_Client.h"
#include "net/Record.h"
#include "session/TClient.h"
#include "session/TUsers.h"

namespace cli {

namespace {

using Args = std::vector<std::string>;

// Writes one complete JSON value in either case, so a caller can use it after a key or inside an
// array. A null row becomes null instead of leaving a key without a value.
void Write_Row(net::JsonWriter& out, const TLeaderBoard_Data* row) {
    if (!row) {
        out.Null();
        return;
    }
    out.Begin_Object();
    out.Key("Idx");
    out.Int(row->Idx);
    out.Key("User_Data");
    // A row can exist without its user. The key is already written by then, so the other branch
    // must still write a value, and only the Id is printed to keep the row short.
    if (row->User_Data) {
        out.Int(row->User_Data->Id);
    } else {
        out.Null();
    }
    out.Key("Score");
    out.Int(row->Score);
    out.Key("Update_DateTime");
    net::detail::Write_Value(row->Update_DateTime, out);
    out.Key("Flag");
    out.Int(row->Flag);
    out.End_Object();
}

// A template because it needs only iteration over TMarquee, whatever container the two marquee
// lists use. An empty list gives an empty array.
template <class Items> void Write_Lines(net::JsonWriter& out, const Items& items) {
    out.Begin_Array();
    for (const TMarquee& m : items) {
        out.Record(TMarquee::Record_Info(), &m);
    }
    out.End_Array();
}

// The lobby's three areas, as the title window offers them.
constexpr const char* Area_Names = "1 new players, 2 professionals, 3 rich players";
// Upper bound of the check in Pick. It must stay in step with the numbering in Area_Names, which
// is what the error and the help text show.
constexpr int Area_Count = 3;

// Parses and checks both words before it touches the client, so a failed line leaves the former
// choice whole. For example, "pick 2 5" sets area 2 and room 5, while "pick 4 5" throws and
// changes neither.
void Pick(Console&, const Command_Line& cmd) {
    if (cmd.Words.empty() || cmd.Words.size() > 2) {
        throw Command_Error("usage: pick AREA [ROOM]");
    }
    const int area = Request_Table::Int_Arg(cmd.Words[0], "AREA");
    if (area < 1 || area > Area_Count) {
        throw Command_Error("no area " + cmd.Words[0] + " (" + Area_Names + ")");
    }
    // -1 stands for a room that was not given. A typed "-1" reads as the same number, which is why
    // the next check also looks at the word count: "pick 2" passes, "pick 2 -1" is refused.
    const int room = cmd.Words.size() == 2 ? Request_Table::Int_Arg(cmd.Words[1], "ROOM") : -1;
    if (cmd.Words.size() == 2 && room < 0) {
        throw Command_Error("no room " + cmd.Words[1] + " (0 any room with a free seat, else from 1)");
    }
    // Nothing changes unless the whole line is good.
    TClient& client = TClient::Instance();
    client.Area_Id = area;
    // Without a ROOM word the earlier Room_Id stays in force even though the area changed. Zero is
    // a real choice and is stored.
    if (room >= 0) {
        client.Room_Id = room;
    }
}

} // namespace

// Builds the object by appending to text through the writer, so each Key must be followed by
// exactly one value and each Begin by its End before text is returned. It only reads kept values
// and sends no request, so the figures are as old as the last message that set them.
std::string Lobby_State() {
    const TTitle_Client& lobby = TTitle_Client::Instance();
    const TUser* owner = TUsers::Instance().Owner();
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    // Null when nobody is signed in as owner, which a reader can tell apart from a chip count of
    // 0.
    out.Key("Owner_Chip");
    if (owner) {
        out.Int(owner->Chip);
    } else {
        out.Null();
    }
    // The array order is the order of the keys in the output. A further int figure needs just one
    // more line here.
    const std::pair<const char*, int> figures[] = {
        {"Score", lobby.Score},
        {"Rank", lobby.Rank},
        {"NewPlayer_Guest_CC", lobby.NewPlayer_Guest_CC},
        {"NewPlayer_Base_Bet", lobby.NewPlayer_Base_Bet},
        {"ProPlayer_Guest_CC", lobby.ProPlayer_Guest_CC},
        {"ProPlayer_Base_Bet", lobby.ProPlayer_Base_Bet},
        {"RichPlayer_Guest_CC", lobby.RichPlayer_Guest_CC},
        {"RichPlayer_Base_Bet", lobby.RichPlayer_Base_Bet},
        {"Free_Chip", lobby.Free_Chip},
        {"Old_Chip", lobby.Old_Chip},
    };
    for (const auto& [key, value] : figures) {
        out.Key(key);
        out.Int(value);
    }
    out.Key("Room_Data_ary");
    net::detail::Write_Value(lobby.Room_Data_ary, out);

    TMarquees& marquees = TMarquees::Instance();
    out.Key("Marquees");
    out.Begin_Object();
    out.Key("System_Items");
    Write_Lines(out, marquees.System_Items());
    out.Key("Temp_Items");
    Write_Lines(out, marquees.Temp_Items());
    out.End_Object();

    const TLeaderBoard_Datas& board = TLeaderBoard_Datas::Instance();
    out.Key("LeaderBoard");
    out.Begin_Object();
    out.Key("Total_CC");
    out.Int(board.Total_CC());
    out.Key("Update_Total_CC_Flag");
    out.Bool(board.Update_Total_CC_Flag);
    out.Key("Owner_LeaderBoard_User_Data");
    Write_Row(out, board.Owner_LeaderBoard_User_Data.get());
    out.Key("Rows");
    out.Begin_Array();
    // Only the rows held in the cache are printed, so their number can differ from Total_CC above.
    // The map key is dropped, since each row carries its own Idx.
    for (const auto& [idx, row] : board.Rows()) {
        Write_Row(out, row.get());
    }
    out.End_Array();
    out.End_Object();
    out.End_Object();
    return text;
}

// Taking the instance here creates the client if it does not exist yet. The lambdas keep a
// reference to it, which holds because it is a singleton and not a local.
void Add_Lobby_Commands(Console& console, Request_Table& requests) {
    TTitle_Client& lobby = TTitle_Client::Instance();
    requests.Add("Req_Title_Data",
                 "the lobby's figures: own chips, score and rank, each area's players and bet", lobby,
                 &TTitle_Client::Req_Title_Data);
    requests.Add("Req_Player_CC", "the number of players in each area", lobby, &TTitle_Client::Req_Player_CC);
    // The one word in "KIND" makes Request_Table::Run demand exactly one argument, so a[0] exists
    // whenever the lambda runs. The usage text and the indexes used must therefore change
    // together.
    requests.Add("Req_Free_Chip", "KIND",
                 "claim the free chips; KIND 1: after a watched video (the kind paid)",
                 [&lobby](const Args& a) { lobby.Req_Free_Chip(Request_Table::Int_Arg(a[0], "KIND")); });
    requests.Add("Req_Marques", "the news lines newer than the ones held", lobby,
                 &TTitle_Client::Req_Marques);
    requests.Add(
        "Req_Room_List", "GET_USER_DATA",
        "the rooms and seats of the picked area; GET_USER_DATA true: also the own chips, score and rank",
        [&lobby](const Args& a) { lobby.Req_Room_List(Request_Table::Bool_Arg(a[0], "GET_USER_DATA")); });
    requests.Add("Req_LeaderBoard", "the own leaderboard row and the number of rows", lobby,
                 &TTitle_Client::Req_LeaderBoard);
    requests.Add(
        "Req_LeaderBoard_Data", "IDX", "the leaderboard row at place IDX (0 the first)",
        [&lobby](const Args& a) { lobby.Req_LeaderBoard_Data(Request_Table::Int_Arg(a[0], "IDX")); });
    console.Add_Command("pick", "AREA [ROOM]",
                        std::string("choose the area (") + Area_Names +
                            ") and room (0: any with a free seat) that the room list and entering use",
                        Pick);
    console.Add_State("lobby", Lobby_State);
}

} // namespace cli
