/*
 * Sends the lobby requests and turns the answers into stored figures and events. The constructor
 * registers a decoder and a command handler under one service id; OnDeserialize makes a typed
 * record from the message body, and OnCmdEvent picks the handler for its job id. Each handler
 * stores its data first and then returns an event, so listeners can read the new values from the
 * stores. Chips go to the signed-in user in TUsers, marquee lines to TMarquees and leaderboard
 * rows to TLeaderBoard_Datas.
 */
#include "lobby/TTitle_Client.h"

#include "engine/Debug.h"
#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TMarquees.h"
#include "net/HandlerTable.h"
#include "net/TSocket.h"
#include "session/TClient.h"
#include "session/TUsers.h"

using engine::Debug;

namespace {

using IDs = TEventArgs::IDs;
using Handlers = net::HandlerTable<TTitle_Client>;

// The owner's chips := chip. The lobby is reached only after sign-in, so an
// owner exists; a reply without one (a server out of step) is logged.
void Set_Owner_Chip(const char* job_id, int chip) {
    if (TUser* owner = TUsers::Instance().Owner()) {
        owner->Chip = chip;
    } else {
        // Only the chips are dropped here; the callers still store their other figures and return
        // their event.
        Debug::Log(std::string(job_id) + ": no signed-in player for the chips");
    }
}

} // namespace

TTitle_Client& TTitle_Client::Instance() {
    // Never destroyed: the registries hold on to it for the whole process.
    static TTitle_Client* instance = new TTitle_Client();
    return *instance;
}

// Both callbacks capture the bare this pointer, which stays valid because Instance never deletes
// the object and the class cannot be copied.
TTitle_Client::TTitle_Client() {
    TBase_Cmd::Add_Deserialize(Cmd_Id, [this](std::string_view job_id, std::string_view body) {
        return OnDeserialize(job_id, body);
    });
    TSocket::Add_CmdEvent(Cmd_Id, [this](const std::shared_ptr<TBase_Cmd>& cmd) { OnCmdEvent(cmd); });
}

// ---- Requests -------------------------------------------------------------------------------------------

void TTitle_Client::Req_Title_Data() {
    TClient::Instance().Send_Cmd(TReq_Title_Data());
}

void TTitle_Client::Req_Player_CC() {
    TClient::Instance().Send_Cmd(TReq_Player_CC());
}

void TTitle_Client::Req_Free_Chip(int kind) {
    TReq_Free_Chip req;
    req.Type = kind;
    TClient::Instance().Send_Cmd(req);
}

void TTitle_Client::Req_Marques() {
    TReq_Marquee req;
    // Read at the moment of sending. With lines up to id 7 held, the request carries 7 and asks
    // for those from 8 on.
    req.Id = TMarquees::Instance().Get_Max_Id();
    TClient::Instance().Send_Cmd(req);
}

void TTitle_Client::Req_Room_List(bool get_user_data) {
    TReq_Room_List req;
    // The area comes from the session, so it must be set before this call. The reply names no
    // area: Room_Data_ary is the list of whichever reply was handled last.
    req.Area_Id = TClient::Instance().Area_Id;
    req.Get_User_Data = get_user_data;
    TClient::Instance().Send_Cmd(req);
}

void TTitle_Client::Req_LeaderBoard() {
    TClient::Instance().Send_Cmd(TReq_LeaderBoard());
}

void TTitle_Client::Req_LeaderBoard_Data(int idx) {
    TReq_LeaderBoard_Data req;
    req.Idx = idx;
    TClient::Instance().Send_Cmd(req);
}

// ---- Decoding and dispatch ------------------------------------------------------------------------------

std::shared_ptr<TBase_Cmd> TTitle_Client::OnDeserialize(std::string_view job_id, std::string_view body) {
    // Runs on the receive thread, so it works only on its arguments and the shared decoder table,
    // whose one-time set-up the language makes thread-safe. Storing anything in members here would
    // race with the main thread.
    Debug::Log(body);
    return TTitle_Service_Decoders().Decode(job_id, body);
}

void TTitle_Client::OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd) {
    // Built once, at the first command. The record type in each entry must be the one the decoder
    // table creates for that job id. The TReq_ ids have no entry, although the decoder table knows
    // them, because the server shares that table.
    static const Handlers handlers = {
        {Job_Ids::TRet_Title_Data, Handlers::For<TRet_Title_Data, &TTitle_Client::OnRet_Title_Data>()},
        {Job_Ids::TRet_Player_CC, Handlers::For<TRet_Player_CC, &TTitle_Client::OnRet_Player_CC>()},
        {Job_Ids::TRet_Free_Chip, Handlers::For<TRet_Free_Chip, &TTitle_Client::OnRet_Free_Chip>()},
        {Job_Ids::TRet_Marquee, Handlers::For<TRet_Marquee, &TTitle_Client::OnRet_Marquee>()},
        {Job_Ids::TEvent_Marquee, Handlers::For<TEvent_Marquee, &TTitle_Client::OnEvent_Marquee>()},
        {Job_Ids::TRet_Room_List, Handlers::For<TRet_Room_List, &TTitle_Client::OnRet_Room_List>()},
        {Job_Ids::TRet_LeaderBoard, Handlers::For<TRet_LeaderBoard, &TTitle_Client::OnRet_LeaderBoard>()},
        {Job_Ids::TRet_LeaderBoard_Data,
         Handlers::For<TRet_LeaderBoard_Data, &TTitle_Client::OnRet_LeaderBoard_Data>()},
        {Job_Ids::TRet_Update_LeaderBoard,
         Handlers::For<TRet_Update_LeaderBoard, &TTitle_Client::OnRet_Update_LeaderBoard>()},
    };
    handlers.Run(*this, cmd);
}

// ---- Handlers -------------------------------------------------------------------------------------------

std::optional<TEventArgs> TTitle_Client::OnRet_Title_Data(const TRet_Title_Data& ret) {
    Set_Owner_Chip(Job_Ids::TRet_Title_Data, ret.Chip);
    Score = ret.Score;
    Rank = ret.Rank;
    NewPlayer_Guest_CC = ret.NewPlayer_Guest_CC;
    NewPlayer_Base_Bet = ret.NewPlayer_Base_Bet;
    ProPlayer_Guest_CC = ret.ProPlayer_Guest_CC;
    ProPlayer_Base_Bet = ret.ProPlayer_Base_Bet;
    RichPlayer_Guest_CC = ret.RichPlayer_Guest_CC;
    RichPlayer_Base_Bet = ret.RichPlayer_Base_Bet;
    Free_Chip = ret.Free_Chip;
    return TEventArgs(IDs::Ret_Title_Data);
}

// Refreshes the three player counts alone; the base bets from the last title data stay.
std::optional<TEventArgs> TTitle_Client::OnRet_Player_CC(const TRet_Player_CC& ret) {
    NewPlayer_Guest_CC = ret.NewPlayer_Guest_CC;
    ProPlayer_Guest_CC = ret.ProPlayer_Guest_CC;
    RichPlayer_Guest_CC = ret.RichPlayer_Guest_CC;
    return TEventArgs(IDs::Ret_Player_CC);
}

std::optional<TEventArgs> TTitle_Client::OnRet_Free_Chip(const TRet_Free_Chip& ret) {
    const TUser* owner = TUsers::Instance().Owner();
    // Has to be read before the next line overwrites the chips. An owner with 500 chips and a
    // reply of 1500 give Old_Chip 500 and a count-up from 500 to 1500; read afterwards, both ends
    // would be 1500. Without an owner it is 0.
    Old_Chip = owner ? owner->Chip : 0;
    Set_Owner_Chip(Job_Ids::TRet_Free_Chip, ret.Chip);
    return TEventArgs(IDs::Ret_Free_Chip);
}

std::optional<TEventArgs> TTitle_Client::OnRet_Marquee(const TRet_Marquee& ret) {
    TMarquees::Instance().Decode_Data(ret);
    return TEventArgs(IDs::Ret_Marquee);
}

std::optional<TEventArgs> TTitle_Client::OnEvent_Marquee(const TEvent_Marquee& event) {
    TMarquees::Instance().Decode_Data(event);
    return TEventArgs(IDs::Event_Marquee);
}

std::optional<TEventArgs> TTitle_Client::OnRet_Room_List(const TRet_Room_List& ret) {
    // Without this flag Chip, Score and Rank carry no meaning and may just be their default 0, so
    // storing them would wipe the real figures.
    if (ret.Get_User_Data) {
        Set_Owner_Chip(Job_Ids::TRet_Room_List, ret.Chip);
        Score = ret.Score;
        Rank = ret.Rank;
    }
    // Replaces the whole list and merges nothing, so rooms missing from the reply disappear.
    Room_Data_ary = ret.Room_Data_ary;
    return TEventArgs(IDs::Ret_Room_List);
}

std::optional<TEventArgs> TTitle_Client::OnRet_LeaderBoard(const TRet_LeaderBoard& ret) {
    TLeaderBoard_Datas& board = TLeaderBoard_Datas::Instance();
    // The count goes in before the player's own row, because that row's Idx is valid only within
    // 0..count-1. With a count of 50, places 0 to 49 are rows and 50 means the player has none.
    board.Total_CC(ret.Total_LeaderBoard_User_Count);
    board.Owner_LeaderBoard_User_Data = board.Decode_Data(&ret);
    return TEventArgs(IDs::Ret_LeaderBoard);
}

std::optional<TEventArgs> TTitle_Client::OnRet_LeaderBoard_Data(const TRet_LeaderBoard_Data& ret) {
    // A place outside the rows changes nothing; the event still follows the
    // reply, and no cell shows that place.
    TLeaderBoard_Datas::Instance().Decode_Data(&ret);
    TEventArgs e(IDs::Ret_LeaderBoard_Data);
    // Tells listeners which row arrived, so they need not redraw the others.
    e.Add("Idx", ret.Idx);
    return e;
}

// The reply has no fields, so there is nothing to store and the event itself is the whole message.
std::optional<TEventArgs> TTitle_Client::OnRet_Update_LeaderBoard(const TRet_Update_LeaderBoard&) {
    return TEventArgs(IDs::Ret_Update_LeaderBoard);
}
