#include "cli/Table_Commands.h"

#include "net/Record.h"
#include "session/TUser.h"
#include "table/TTessaro_Client.h"

namespace cli {

namespace {

using Args = std::vector<std::string>;

} // namespace

std::string Table_State() {
    TTessaro_Client& table = TTessaro_Client::Instance();
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    out.Key("Base_Bet");
    out.Int(table.Base_Bet);
    out.Key("User_List");
    out.Begin_Array();
    for (const TUser* user : table.User_List) {
        out.Int(user->Id);
    }
    out.End_Array();
    out.Key("Player_List");
    net::detail::Write_Value(table.Player_List, out);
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
    out.Key("TimeOut_Max");
    out.Number(table.TimeOut_Max);
    out.Key("TimeOut");
    out.Number(table.TimeOut);
    out.End_Object();
    return text;
}

void Add_Table_Commands(Console& console, Request_Table& requests) {
    TTessaro_Client& table = TTessaro_Client::Instance();
    requests.Add("Req_Enter_Room", table, &TTessaro_Client::Req_Enter_Room);
    requests.Add("Req_Leave_Room", table, &TTessaro_Client::Req_Leave_Room);
    requests.Add("Req_Start_Game", table, &TTessaro_Client::Req_Start_Game);
    requests.Add("Req_PutPa", "PA TEN", [&table](const Args& a) {
        table.Req_PutPa(Request_Table::Int_Arg(a[0], "PA"), Request_Table::Bool_Arg(a[1], "TEN"));
    });
    requests.Add("Req_Cancel", table, &TTessaro_Client::Req_Cancel);
    requests.Add("Req_AGun", "PA",
                 [&table](const Args& a) { table.Req_AGun(Request_Table::Int_Arg(a[0], "PA")); });
    requests.Add("Req_Gun", table, &TTessaro_Client::Req_Gun);
    requests.Add("Req_Pon", table, &TTessaro_Client::Req_Pon);
    requests.Add("Req_Eat", table, &TTessaro_Client::Req_Eat);
    requests.Add("Req_Hu", table, &TTessaro_Client::Req_Hu);
    requests.Add("Req_GMo", table, &TTessaro_Client::Req_GMo);
    requests.Add("Req_Set_AI", table, &TTessaro_Client::Req_Set_AI);
    requests.Add("Req_Test", table, &TTessaro_Client::Req_Test);
    console.Add_State("table", Table_State);
}

} // namespace cli
