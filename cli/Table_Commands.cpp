/*
 * Offers the moves of a game as named requests and prints the table client's view of the game as
 * JSON. The request table checks name, argument count and connection, then calls straight into the
 * TTessaro_Client singleton. Apart from Req_Set_AI, no move is checked here against the state of
 * play. The Can_ flags in Table_State show what the client currently holds as possible, so a
 * script can read them before it chooses a request.
 */
#include "cli/Table_Commands.h"

#include "net/Record.h"
#include "session/TUser.h"
#include "table/TTessaro_Client.h"

namespace cli {

namespace {

using Args = std::vector<std::string>;

} // namespace

// Combines stored fields with answers computed on the spot, such as BankerNo() and Is_Join_Game().
// Nothing is cached here, so two calls can differ once a frame has delivered messages in between.
std::string Table_State() {
    TTessaro_Client& table = TTessaro_Client::Instance();
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    out.Key("Base_Bet");
    out.Int(table.Base_Bet);
    out.Key("User_List");
    out.Begin_Array();
    // Only ids are printed; the full users are found by the same id in the users area. The order
    // is that of User_List.
    for (const TUser* user : table.User_List) {
        out.Int(user->Id);
    }
    out.End_Array();
    out.Key("Player_List");
    net::detail::Write_Value(table.Player_List, out);
    // Ints and bools are kept in separate lists because the writer has a method for each, and a
    // flag in this list would print as 0 or 1 instead of true or false. Within a list, the order
    // here is the order of the output.
    const std::pair<const char*, int> numbers[] = {
        {"Round", table.Round},         {"BankerNo", table.BankerNo()}, {"Banker_CC", table.Banker_CC},
        {"Chess_Idx", table.Chess_Idx}, {"Chess_End", table.Chess_End}, {"PlayerNo", table.PlayerNo},
        {"PutPa", table.PutPa},
    };
    for (const auto& [key, value] : numbers) {
        out.Key(key);
        out.Int(value);
    }
    out.Key("SeaPa_ary");
    net::detail::Write_Value(table.SeaPa_ary, out);
    out.Key("Dice_ary");
    net::detail::Write_Value(table.Dice_ary, out);
    const std::pair<const char*, bool> flags[] = {
        {"TenPa", table.TenPa},
        {"Can_AGun", table.Can_AGun},
        {"Can_Gun", table.Can_Gun},
        {"Can_GMo", table.Can_GMo},
        {"Can_Eat", table.Can_Eat},
        {"Can_Pon", table.Can_Pon},
        {"Can_Hu", table.Can_Hu},
        {"Can_TenPa", table.Can_TenPa},
        {"Is_Have_Menu", table.Is_Have_Menu()},
        {"Is_Join_Game", table.Is_Join_Game()},
        {"Get_AI_Flag", table.Get_AI_Flag()},
    };
    for (const auto& [key, value] : flags) {
        out.Key(key);
        out.Bool(value);
    }
    // These two go through Number rather than Int, unlike the figures above, and so stand outside
    // the list of ints.
    out.Key("TimeOut_Max");
    out.Number(table.TimeOut_Max);
    out.Key("TimeOut");
    out.Number(table.TimeOut);
    out.End_Object();
    return text;
}

// Requests without arguments pass a member pointer, and the table wraps it. The others use a
// lambda that converts the words first. Each holds a reference to the singleton, so it stays valid
// after this function returns.
void Add_Table_Commands(Console& console, Request_Table& requests) {
    TTessaro_Client& table = TTessaro_Client::Instance();
    using T = TTessaro_Client;
    requests.Add("Req_Enter_Room", "sit down in the picked area and room", table, &T::Req_Enter_Room);
    requests.Add("Req_Leave_Room", "leave the table", table, &T::Req_Leave_Room);
    requests.Add("Req_Start_Game", "start now, computer players in the free seats", table,
                 &T::Req_Start_Game);
    // Two words in "PA TEN" mean that exactly two arguments arrive. For "req Req_PutPa 5 false"
    // the call becomes Req_PutPa(5, false). A word that cannot be converted throws before the
    // client is called, so nothing is sent.
    requests.Add("Req_PutPa", "PA TEN", "discard the piece PA; TEN true: declare ready with this discard",
                 [&table](const Args& a) {
                     table.Req_PutPa(Request_Table::Int_Arg(a[0], "PA"),
                                     Request_Table::Bool_Arg(a[1], "TEN"));
                 });
    requests.Add("Req_Cancel",
                 "decline the offered claims (a ready hand in its turn: discard the drawn piece)", table,
                 &T::Req_Cancel);
    // Only the form of the number is checked, not whether it is a piece code from the help. 0 is
    // passed on like any other value.
    requests.Add("Req_AGun", "PA", "declare a concealed four of the piece PA (0: the server picks the four)",
                 [&table](const Args& a) { table.Req_AGun(Request_Table::Int_Arg(a[0], "PA")); });
    requests.Add("Req_Gun",
                 "claim the discard for a four (in the own turn: add the fourth piece to a triple)", table,
                 &T::Req_Gun);
    requests.Add("Req_Pon", "claim the discard for a triple", table, &T::Req_Pon);
    requests.Add("Req_Eat", "claim the discard for a run", table, &T::Req_Eat);
    requests.Add("Req_Hu", "win on the discard", table, &T::Req_Hu);
    requests.Add("Req_GMo", "declare a self-drawn win", table, &T::Req_GMo);
    // Takes no arguments, yet uses the lambda form to make room for a check before the call. The
    // empty usage text gives a count of 0, so extra words are still refused.
    requests.Add(
        "Req_Set_AI", "",
        "switch the own seat's automatic play to the opposite (the table state's Get_AI_Flag); needs a "
        "seat in the game",
        [&table](const Args&) {
            // The client sends nothing without a seat: say so rather than leave a wait unanswered.
            if (!table.Is_Join_Game()) {
                throw Command_Error("Req_Set_AI needs a seat of the signed-in player in the game (the "
                                    "table's messages from Event_Start_Game on bring it)");
            }
            // A toggle, not a setter: sending it twice returns to the first setting, so a script
            // should read Get_AI_Flag before it decides to send.
            table.Req_Set_AI();
        });
    requests.Add("Req_Test", "the server's test reply", table, &T::Req_Test);
    console.Add_State("table", Table_State);
}

} // namespace cli
