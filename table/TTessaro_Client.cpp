/*
 * Keeps the client's copy of the table and connects it to the network. The constructor registers
 * two callbacks: OnDeserialize turns a message body into a typed record, and OnCmdEvent later
 * passes that record to its handler through a table keyed by job id. A handler that takes seats
 * checks them first, then copies the record into the public fields and returns the event to raise,
 * or nullopt for none. Requests travel the other way through TClient and change no field here; the
 * state moves only when the server's answer arrives.
 */
#include "table/TTessaro_Client.h"

#include "engine/Debug.h"
#include "net/HandlerTable.h"
#include "net/TSocket.h"
#include "session/TClient.h"
#include "session/TUsers.h"

#include <algorithm>

using engine::Debug;

namespace {

using IDs = TEventArgs::IDs;
using Handlers = net::HandlerTable<TTessaro_Client>;

std::size_t Size_Of(const TArray<int>& codes) {
    // An absent array counts as empty, so the checks below need no null test of their own.
    return codes ? codes->size() : 0;
}

// Why one seat breaks the sizes the table relies on; "" when it does not.
std::string Check_Seat(std::size_t seat, const TCmd_Player& p) {
    const std::string name = "seat " + std::to_string(seat);
    const std::size_t hand = Size_Of(p.HandPa_ary);
    // The drawn piece accounts for one of the eight places: 8 codes pass with HandPa set, but
    // without it 7 is the limit and 8 is refused.
    const std::size_t max_hand = p.HandPa ? TTessaro_Client::Max_Hand : TTessaro_Client::Max_Hand - 1;
    if (hand > max_hand) {
        return name + " holds " + std::to_string(hand) + " hand codes, at most " + std::to_string(max_hand) +
               (p.HandPa ? "" : " without a drawn piece");
    }
    const std::pair<int, const TArray<int>*> melds[] = {{p.PaSet0_Type, &p.PaSet0_ary},
                                                        {p.PaSet1_Type, &p.PaSet1_ary}};
    for (std::size_t m = 0; m < 2; ++m) {
        const auto [type, codes] = melds[m];
        // Type 0 means there is no meld, and its codes are not examined. A meld with a type but no
        // array counts 0 codes and is refused.
        if (type != 0 && Size_Of(*codes) < TTessaro_Client::Min_Meld) {
            return name + " meld " + std::to_string(m) + " of type " + std::to_string(type) + " holds " +
                   std::to_string(Size_Of(*codes)) + " codes, at least 3";
        }
    }
    // The round-over listing reads both banker points of every winner and payer.
    if (p.HuTai_Banker_ary ? p.HuTai_Banker_ary->size() != TTessaro_Client::Banker_Points
                           : p.Winner || p.Loster) {
        // An array that is present must have exactly two entries whoever holds it; a missing one
        // is accepted only for a seat that neither won nor paid.
        return name + " HuTai_Banker_ary holds " + std::to_string(Size_Of(p.HuTai_Banker_ary)) +
               " entries, not 2";
    }
    return "";
}

// The answer time and the claim offers that a turn and a claim menu both carry.
template <class E> void Take_Offers(TTessaro_Client& table, const E& event) {
    // Can_AGun and Can_GMo are left to the callers, because a turn copies them from its message
    // and a claim menu clears them.
    table.TimeOut = static_cast<float>(event.TimeOut);
    table.Can_Gun = event.Can_Gun;
    table.Can_Eat = event.Can_Eat;
    table.Can_Pon = event.Can_Pon;
    table.Can_Hu = event.Can_Hu;
    table.Can_TenPa = event.Can_TenPa;
}

// False (with a log line naming the message and what it breaks) when the
// seats do not fit the table.
bool Players_Fit(const TBase_Cmd& cmd, const TArray<TCmd_Player>& players) {
    // Handlers call this before their first assignment, so a refused message leaves the previous
    // table intact.
    const std::string broken = TTessaro_Client::Check_Players(players);
    if (broken.empty()) {
        return true;
    }
    Debug::Log(cmd.Job_Id + " dropped: " + broken);
    return false;
}

} // namespace

TTessaro_Client& TTessaro_Client::Instance() {
    // Never destroyed: the registries hold on to it for the whole process.
    static TTessaro_Client* instance = new TTessaro_Client();
    return *instance;
}

TTessaro_Client::TTessaro_Client() {
    // Both callbacks capture this, which stays valid because the instance can be neither copied
    // nor destroyed.
    TSocket::Add_CmdEvent(Cmd_Id, [this](const std::shared_ptr<TBase_Cmd>& cmd) { OnCmdEvent(cmd); });
    TBase_Cmd::Add_Deserialize(Cmd_Id, [this](std::string_view job_id, std::string_view body) {
        return OnDeserialize(job_id, body);
    });
}

// ---- Requests -------------------------------------------------------------------------------------------

void TTessaro_Client::Req_Enter_Room() {
    TReq_Enter_Room req;
    // Area and room are read from the session at the moment of sending, so they must be set before
    // this call.
    req.Area_Id = TClient::Instance().Area_Id;
    req.Room_Id = TClient::Instance().Room_Id;
    TClient::Instance().Send_Cmd(req);
}

void TTessaro_Client::Req_Leave_Room() {
    TClient::Instance().Send_Cmd(TReq_Leave_Room());
}

void TTessaro_Client::Req_Start_Game() {
    TClient::Instance().Send_Cmd(TReq_Start_Game());
}

void TTessaro_Client::Req_PutPa(int pa, bool ten) {
    TReq_PutPa req;
    // The kept PutPa is not touched here; it changes when the discard comes back as TEvent_PutPa.
    req.PutPa = pa;
    req.TenPa = ten;
    TClient::Instance().Send_Cmd(req);
}

void TTessaro_Client::Req_Cancel() {
    TClient::Instance().Send_Cmd(TReq_Cancel());
}

void TTessaro_Client::Req_AGun(int pa) {
    TReq_AGun req;
    req.AGun_Pa = pa;
    TClient::Instance().Send_Cmd(req);
}

void TTessaro_Client::Req_Gun() {
    TClient::Instance().Send_Cmd(TReq_Gun());
}

void TTessaro_Client::Req_Pon() {
    TClient::Instance().Send_Cmd(TReq_Pon());
}

void TTessaro_Client::Req_Eat() {
    TClient::Instance().Send_Cmd(TReq_Eat());
}

void TTessaro_Client::Req_Hu() {
    TClient::Instance().Send_Cmd(TReq_Hu());
}

void TTessaro_Client::Req_GMo() {
    TClient::Instance().Send_Cmd(TReq_GMo());
}

void TTessaro_Client::Req_Set_AI() {
    const TCmd_Player* seat = Local_Player();
    if (!seat) {
        Debug::Log("Req_Set_AI: the local player has no seat");
        return;
    }
    TReq_Set_AI req;
    // Derived from the last received seat, not from earlier requests: two calls before the reply
    // both ask for the same value.
    req.AI_Flag = !seat->AI;
    TClient::Instance().Send_Cmd(req);
}

void TTessaro_Client::Req_Test() {
    TClient::Instance().Send_Cmd(TReq_Test());
}

// ---- Queries --------------------------------------------------------------------------------------------

TCmd_Player* TTessaro_Client::Get_Cmd_Player(int uid) {
    const int no = Get_PlayerNo(uid);
    // Points into Player_List, so the pointer is invalid once the next seat list is decoded; look
    // it up again rather than keeping it.
    return no < 0 ? nullptr : &Player_List[static_cast<std::size_t>(no)];
}

int TTessaro_Client::Get_PlayerNo(int uid) const {
    const auto it = std::find_if(Player_List.begin(), Player_List.end(),
                                 [uid](const TCmd_Player& p) { return p.Id == uid; });
    return it == Player_List.end() ? -1 : static_cast<int>(it - Player_List.begin());
}

const TCmd_Player* TTessaro_Client::Local_Player() const {
    const TUser* owner = TUsers::Instance().Owner();
    if (!owner) {
        return nullptr;
    }
    // Callers get null both when nobody is signed in and when the signed-in user is only watching,
    // and need not tell the two apart.
    const int no = Get_PlayerNo(owner->Id);
    return no < 0 ? nullptr : &Player_List[static_cast<std::size_t>(no)];
}

bool TTessaro_Client::Is_Join_Game() const {
    return Local_Player() != nullptr;
}

bool TTessaro_Client::Get_AI_Flag() const {
    const TCmd_Player* seat = Local_Player();
    return seat && seat->AI;
}

bool TTessaro_Client::Is_Have_Menu() const {
    // Among the handlers, only OnEvent_Wait_PutPa and OnEvent_Menu write these flags, so the
    // answer reflects the latest offer even after other table messages.
    return Can_AGun || Can_Gun || Can_GMo || Can_Eat || Can_Pon || Can_Hu || Can_TenPa;
}

// ---- Decoding -------------------------------------------------------------------------------------------

void TTessaro_Client::Decode_Data(const TArray<TCmd_User>& users) {
    // Clears pointers only; the records belong to TUsers and remain there. An absent array
    // therefore leaves an empty room list.
    User_List.clear();
    if (!users) {
        return;
    }
    for (const TCmd_User& u : *users) {
        User_List.push_back(TUsers::Instance().Decode_Data(u));
    }
}

void TTessaro_Client::Decode_Data(const TArray<TCmd_Player>& players) {
    Player_List.clear();
    if (!players) {
        return;
    }
    for (const TCmd_Player& p : *players) {
        Player_List.push_back(p);
        // Computer seats have no user record. For the others the chips are copied into the
        // directory, so code that reads the TUser sees the same amount as the seat.
        if (p.Id > 0) {
            if (TUser* user = TUsers::Instance().Get(p.Id)) {
                user->Chip = p.Chip;
            }
        }
    }
}

std::string TTessaro_Client::Check_Players(const TArray<TCmd_Player>& players) {
    if (!players) {
        return ""; // an absent list empties the seats
    }
    // A list that is present but empty is refused here, unlike an absent one.
    if (players->size() != Player_Count) {
        return "Player_ary holds " + std::to_string(players->size()) + " seats, not 4";
    }
    for (std::size_t i = 0; i < players->size(); ++i) {
        // Stops at the first broken seat, so the log names one reason even if several seats are
        // wrong.
        if (std::string broken = Check_Seat(i, (*players)[i]); !broken.empty()) {
            return broken;
        }
    }
    return "";
}

void TTessaro_Client::Copy_Table(const TTable_Event_Cmd& table) {
    // Does no checking itself: the caller must have passed Players_Fit. PutPa and TenPa are also
    // left to the caller, since only a discard brings them.
    Decode_Data(table.Player_ary);
    Round = table.Round;
    Banker_CC = table.Banker_CC;
    Chess_Idx = table.Chess_Idx;
    Chess_End = table.Chess_End;
    SeaPa_ary = table.SeaPa_ary;
    PlayerNo = table.PlayerNo;
}

// ---- Decoding and dispatch ------------------------------------------------------------------------------

std::shared_ptr<TBase_Cmd> TTessaro_Client::OnDeserialize(std::string_view job_id, std::string_view body) {
    Debug::Log(body);
    // Works from its arguments alone. Keep it free of member access, as it does not run on the
    // thread that owns the fields.
    return TTessaro_Service_Decoders().Decode(job_id, body);
}

void TTessaro_Client::OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd) {
    // The nine messages that carry the whole table share one handler.
    const auto table = [](IDs id) -> Handlers::Handler {
        return [id](TTessaro_Client& client, const TBase_Cmd& cmd) -> std::optional<TEventArgs> {
            // The cast goes to the shared base record, while the captured id tells the nine apart.
            // A record of another type yields no event.
            const auto* record = dynamic_cast<const TTable_Event_Cmd*>(&cmd);
            return record ? client.OnEvent_Table(*record, id) : std::nullopt;
        };
    };
    // The 21 messages the server sends; the requests are known to the decoder only.
    static const Handlers handlers = {
        {Job_Ids::TRet_Enter_Room, Handlers::For<TRet_Enter_Room, &TTessaro_Client::OnRet_Enter_Room>()},
        {Job_Ids::TEvent_Enter_Room,
         Handlers::For<TEvent_Enter_Room, &TTessaro_Client::OnEvent_Enter_Room>()},
        {Job_Ids::TEvent_Leave_Room,
         Handlers::For<TEvent_Leave_Room, &TTessaro_Client::OnEvent_Leave_Room>()},
        {Job_Ids::TEvent_Wait_Join, Handlers::For<TEvent_Wait_Join, &TTessaro_Client::OnEvent_Wait_Join>()},
        {Job_Ids::TRet_Start_Game, Handlers::For<TRet_Start_Game, &TTessaro_Client::OnRet_Start_Game>()},
        {Job_Ids::TEvent_Start_Game,
         Handlers::For<TEvent_Start_Game, &TTessaro_Client::OnEvent_Start_Game>()},
        {Job_Ids::TEvent_Start_Round,
         Handlers::For<TEvent_Start_Round, &TTessaro_Client::OnEvent_Start_Round>()},
        {Job_Ids::TEvent_GetPa, table(IDs::Event_GetPa)},
        {Job_Ids::TEvent_GetBackPa, table(IDs::Event_GetBackPa)},
        {Job_Ids::TEvent_Wait_PutPa,
         Handlers::For<TEvent_Wait_PutPa, &TTessaro_Client::OnEvent_Wait_PutPa>()},
        {Job_Ids::TEvent_PutPa, Handlers::For<TEvent_PutPa, &TTessaro_Client::OnEvent_PutPa>()},
        {Job_Ids::TEvent_AGun, table(IDs::Event_AGun)},
        {Job_Ids::TEvent_Gun, table(IDs::Event_Gun)},
        {Job_Ids::TEvent_Pon, table(IDs::Event_Pon)},
        {Job_Ids::TEvent_Eat, table(IDs::Event_Eat)},
        {Job_Ids::TEvent_Hu, table(IDs::Event_Hu)},
        {Job_Ids::TEvent_GMo, table(IDs::Event_GMo)},
        {Job_Ids::TRet_Set_AI, Handlers::For<TRet_Set_AI, &TTessaro_Client::OnRet_Set_AI>()},
        {Job_Ids::TEvent_Menu, Handlers::For<TEvent_Menu, &TTessaro_Client::OnEvent_Menu>()},
        {Job_Ids::TEvent_RoundOver, table(IDs::Event_RoundOver)},
        {Job_Ids::TRet_Test, Handlers::For<TRet_Test, &TTessaro_Client::OnRet_Test>()},
    };
    // The table is static and built on the first call, so its entries capture no client and
    // receive this one as an argument.
    handlers.Run(*this, cmd);
}

// ---- Handlers -------------------------------------------------------------------------------------------

std::optional<TEventArgs> TTessaro_Client::OnRet_Enter_Room(const TRet_Enter_Room& ret) {
    // The room the server actually gave replaces the one requested, so the session follows the
    // reply.
    TClient::Instance().Room_Id = ret.Room_Id;
    Base_Bet = ret.Base_Bet;
    Decode_Data(ret.User_ary);
    // The reply brings no seats. Without this, those of the last table would remain and
    // Is_Join_Game could still answer true.
    Player_List.clear();
    return TEventArgs(IDs::Ret_Enter_Room);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Enter_Room(const TEvent_Enter_Room& event) {
    // A user already listed is updated, not listed twice; a room holds a few
    // users, so a server that keeps announcing new ones stops at the cap.
    if (!event.User) {
        Debug::Log("TEvent_Enter_Room without a user");
        return TEventArgs(IDs::Event_Enter_Room);
    }
    const int id = event.User->Id;
    const bool listed =
        std::any_of(User_List.begin(), User_List.end(), [id](const TUser* u) { return u->Id == id; });
    // Applies to newcomers only: with 16 users listed, a repeat of one of them is still updated,
    // while a seventeenth is dropped. The event is raised either way.
    if (!listed && User_List.size() >= kMax_User_List) {
        Debug::Log("TEvent_Enter_Room: the room lists " + std::to_string(User_List.size()) +
                   " users already; user " + std::to_string(id) + " dropped");
        return TEventArgs(IDs::Event_Enter_Room);
    }
    // Comes after the cap test so that a dropped user does not reach the directory either.
    TUser* user = TUsers::Instance().Decode_Data(*event.User);
    if (!listed) {
        User_List.push_back(user);
    }
    return TEventArgs(IDs::Event_Enter_Room);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Leave_Room(const TEvent_Leave_Room& event) {
    const auto it = std::find_if(User_List.begin(), User_List.end(),
                                 [&event](const TUser* u) { return u->Id == event.UId; });
    if (it != User_List.end()) {
        // Removes the user from the room list but not from the directory. The event below is
        // raised even if the user was not listed, and carries the id for listeners.
        User_List.erase(it);
    }
    TEventArgs e(IDs::Event_Leave_Room);
    e.Add("UId", event.UId);
    e.Add("Message", event.Message);
    return e;
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Wait_Join(const TEvent_Wait_Join& event) {
    if (!Players_Fit(event, event.Player_ary)) {
        return std::nullopt;
    }
    TimeOut_Max = static_cast<float>(event.TimeOut_Max);
    TimeOut = static_cast<float>(event.TimeOut);
    // Users are decoded before seats, because the seat decoder looks each user up in the directory
    // to store the chips; someone first named in this message would otherwise be missed.
    Decode_Data(event.User_ary);
    Decode_Data(event.Player_ary);
    return TEventArgs(IDs::Event_Wait_Join);
}

std::optional<TEventArgs> TTessaro_Client::OnRet_Start_Game(const TRet_Start_Game&) {
    // Only passes the reply on; the seats arrive with TEvent_Start_Game.
    return TEventArgs(IDs::Ret_Start_Game);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Start_Game(const TEvent_Start_Game& event) {
    if (!Players_Fit(event, event.Player_ary)) {
        return std::nullopt;
    }
    Decode_Data(event.User_ary);
    Decode_Data(event.Player_ary);
    return TEventArgs(IDs::Event_Start_Game);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Start_Round(const TEvent_Start_Round& event) {
    if (!Players_Fit(event, event.Player_ary)) {
        return std::nullopt;
    }
    Decode_Data(event.User_ary);
    Copy_Table(event);
    Dice_ary = event.Dice_ary;
    // Clears the discard left from the previous round.
    PutPa = 0;
    return TEventArgs(IDs::Event_Start_Round);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Table(const TTable_Event_Cmd& event, TEventArgs::IDs id) {
    if (!Players_Fit(event, event.Player_ary)) {
        return std::nullopt;
    }
    Copy_Table(event);
    // None of these messages is a discard, so the piece of an earlier one must not look like the
    // latest.
    PutPa = 0;
    return TEventArgs(id);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Wait_PutPa(const TEvent_Wait_PutPa& event) {
    // Every turn message is addressed to the local player; the seats stay as they were.
    Decode_Data(event.User_ary);
    // Copied field by field instead of through Copy_Table, which would replace Player_List. As no
    // seats are taken, Players_Fit is not needed either.
    Round = event.Round;
    Banker_CC = event.Banker_CC;
    Chess_Idx = event.Chess_Idx;
    Chess_End = event.Chess_End;
    SeaPa_ary = event.SeaPa_ary;
    PlayerNo = event.PlayerNo;
    Take_Offers(*this, event);
    Can_AGun = event.Can_AGun;
    Can_GMo = event.Can_GMo;
    // The event is named Event_Want_PutPa although the message is TEvent_Wait_PutPa; listeners
    // must use the former.
    return TEventArgs(IDs::Event_Want_PutPa);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_PutPa(const TEvent_PutPa& event) {
    if (!Players_Fit(event, event.Player_ary)) {
        return std::nullopt;
    }
    Copy_Table(event);
    // Set together with TenPa so that both describe the same discard. TenPa then keeps its value
    // until the next one, while PutPa is reset sooner.
    PutPa = event.PutPa;
    TenPa = event.TenPa;
    return TEventArgs(IDs::Event_PutPa);
}

std::optional<TEventArgs> TTessaro_Client::OnEvent_Menu(const TEvent_Menu& event) {
    // A claim offer on another player's discard: a concealed four and a
    // self-drawn win are never among them.
    Take_Offers(*this, event);
    // Cleared explicitly because an earlier turn may have left them set, and Is_Have_Menu would
    // count them.
    Can_AGun = false;
    Can_GMo = false;
    return TEventArgs(IDs::Event_Menu);
}

std::optional<TEventArgs> TTessaro_Client::OnRet_Set_AI(const TRet_Set_AI& ret) {
    const TUser* owner = TUsers::Instance().Owner();
    TCmd_Player* seat = owner ? Get_Cmd_Player(owner->Id) : nullptr;
    if (!seat) {
        return std::nullopt;
    }
    // Takes the value from the reply instead of toggling, so the seat matches the server even
    // after repeated requests. The next seat list overwrites it.
    seat->AI = ret.AI_Flag;
    return TEventArgs(IDs::Ret_Set_AI);
}

std::optional<TEventArgs> TTessaro_Client::OnRet_Test(const TRet_Test&) {
    return TEventArgs(IDs::Ret_Test);
}
