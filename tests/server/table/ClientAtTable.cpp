/*
 * Drives the game's client against a server and judges its table after each message. Frame pumps
 * the transport, which raises bus events; OnEvent records each one, checks the client's table,
 * optionally answers, tells the test, and then lets MessageGate release the next table message.
 * The checks compare the table with TableInvariants and with chip figures remembered from the
 * start of the game and of the round. Broken rules are collected in faults instead of stopping the
 * run, so a test decides when to look at them.
 */
#include "ClientAtTable.h"

#include "MessageGate.h"
#include "TableInvariants.h"

#include "engine/PlayerPrefs.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "support/Wait.h"
#include "table/TTessaro_Client.h"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace server::test {

namespace {

// The events that replace the client's seats with the whole table.
bool CarriesTable(TEventArgs::IDs id) {
    using IDs = TEventArgs::IDs;
    switch (id) {
    case IDs::Event_Start_Round:
    case IDs::Event_GetPa:
    case IDs::Event_GetBackPa:
    case IDs::Event_PutPa:
    case IDs::Event_AGun:
    case IDs::Event_Gun:
    case IDs::Event_Pon:
    case IDs::Event_Eat:
    case IDs::Event_Hu:
    case IDs::Event_GMo:
    case IDs::Event_RoundOver:
        return true;
    default:
        return false;
    }
}

// The events of the table service's messages, one for each.
bool FromTableService(TEventArgs::IDs id) {
    // Compares by position in the enum, so it relies on the order in which IDs are declared: an
    // event added inside either range counts as a table message and will release the gate.
    const auto n = static_cast<int>(id);
    return (n >= static_cast<int>(TEventArgs::IDs::Ret_Enter_Room) &&
            n <= static_cast<int>(TEventArgs::IDs::Event_Start_Round)) ||
           (n >= static_cast<int>(TEventArgs::IDs::Event_GetPa) &&
            n <= static_cast<int>(TEventArgs::IDs::Ret_Test));
}

long TotalChips(const std::vector<TCmd_Player>& players) {
    return std::accumulate(players.begin(), players.end(), 0L,
                           [](long sum, const TCmd_Player& p) { return sum + p.Chip; });
}

} // namespace

ClientAtTable::ClientAtTable(int port, const std::string& device, const std::filesystem::path& data_dir) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before Load reads the folder.
    std::ofstream(data_dir / "tessaro.conf") << "device_id = " << device << "\n";
    TClient_Config::Flags flags;
    flags.Host = "127.0.0.1";
    flags.Port = std::to_string(port);
    flags.Data_Dir = data_dir;
    TClient_Config::Set_Current(TClient_Config::Load(flags));
    engine::PlayerPrefs::Open(TClient_Config::Current().Prefs_File());
    MessageGate::Instance().Install(); // before the table client registers its decoder
    Table();                           // registered before the first table message arrives
    FSubscription = TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { OnEvent(e); });
}

ClientAtTable::~ClientAtTable() {
    Drop();
    // Pumps what the logout left queued while the subscription is still in place; it is cancelled
    // afterwards because its callback holds this object.
    for (int i = 0; i < 5; ++i)
        Frame();
    FSubscription.Cancel();
}

TTessaro_Client& ClientAtTable::Table() {
    return TTessaro_Client::Instance();
}

bool ClientAtTable::SignIn() {
    // Closed before connecting, so that even the first table messages of the new session come
    // through one at a time.
    MessageGate::Instance().Close();
    TClient& client = TClient::Instance();
    if (client.Connect_Srevr() != 0 || !Until(IDs::Ret_Connected))
        return false;
    client.Req_Login();
    return Until(IDs::Ret_Login);
}

void ClientAtTable::Drop() {
    MessageGate::Instance().Open(); // the receive thread must not wait while it is stopped
    TClient::Instance().Req_Logout();
}

void ClientAtTable::Frame() {
    FFrame_Messages = 0;
    TClient::Instance().Update();
}

bool ClientAtTable::Until(IDs id, std::chrono::milliseconds timeout) {
    // Remembered as an index, not an iterator, because events grows while frames run and may move
    // its storage. An event already recorded before the call does not satisfy the wait.
    const std::size_t from = events.size();
    return test_support::Pump_Until(
        [this] { Frame(); },
        [&] { return std::find(events.begin() + from, events.end(), id) != events.end(); }, timeout);
}

int ClientAtTable::Uid() const {
    const TUser* owner = TUsers::Instance().Owner();
    return owner ? owner->Id : 0;
}

int ClientAtTable::Seat() const {
    return Table().Get_PlayerNo(Uid());
}

void ClientAtTable::Fault(IDs id, const std::string& what) {
    faults.push_back(std::string(TEventArgs::Name(id)) + ": " + what);
}

void ClientAtTable::OnEvent(const TEventArgs& e) {
    events.push_back(e.ID);
    // Checked before any answer or callback, so the table is judged as the message left it and not
    // after a request has touched it.
    Check(e.ID);
    if (answer)
        Answer(e.ID);
    if (on_event)
        on_event(e.ID);
    if (FromTableService(e.ID)) {
        if (++FFrame_Messages > 1)
            Fault(e.ID, "a second table message in one frame: the checks saw only the last");
        // Comes last: from here the receive thread may decode the next message, so checks, answer
        // and callback must be done with this one.
        MessageGate::Instance().Handled();
    }
}

void ClientAtTable::Check(IDs id) {
    const TTessaro_Client& t = Table();
    const auto& players = t.Player_List;
    switch (id) {
    case IDs::Ret_Enter_Room:
        // With no starting chips RoundOverFaults skips the comparison of chips with scores.
        FChips_At_Start.clear(); // a round joined midway is not counted
        return;
    case IDs::Event_Wait_Join:
        if (players.size() != 4)
            Fault(id, "not four seats");
        if (t.TimeOut < 0 || t.TimeOut > t.TimeOut_Max)
            Fault(id, "TimeOut " + std::to_string(t.TimeOut) + " of " + std::to_string(t.TimeOut_Max));
        return;
    case IDs::Event_Start_Game:
        if (players.size() != 4)
            return Fault(id, "not four seats");
        for (const auto& p : players)
            if ((p.Id == 0) != (p.AvatarNo >= 1 && p.AvatarNo <= 5) || p.Id < 0)
                Fault(id, "a computer seat without an avatar, or a person with one");
        // From here on CheckSeats holds the table to this total; until it is set, the -1 switches
        // that check off.
        FTable_Chips = TotalChips(players);
        return;
    case IDs::Event_Want_PutPa:
        if (t.PlayerNo != Seat())
            Fault(id, "sent to a player whose turn it is not");
        // Equal positions are allowed: the last piece may just have been drawn.
        if (t.Chess_Idx > t.Chess_End)
            Fault(id, "Chess_Idx after Chess_End");
        return;
    case IDs::Event_Menu:
        if (Seat() < 0 || t.PlayerNo == Seat())
            Fault(id, "a claim offer to the discarder or to an onlooker");
        if (!t.Can_Gun && !t.Can_Eat && !t.Can_Pon && !t.Can_Hu)
            Fault(id, "an offer of nothing");
        return;
    default:
        break;
    }
    if (!CarriesTable(id))
        return;
    if (id == IDs::Event_Start_Round) {
        // Four hands of 7 pieces take the first 28 from the front, and nothing has yet been taken
        // from the back.
        if (t.Chess_Idx != 28 || t.Chess_End != TableInvariants::kPieces || t.PlayerNo != t.BankerNo())
            Fault(id, "not dealt from the front to the banker first");
        if (TableInvariants::Codes(t.Dice_ary).size() != 3)
            Fault(id, "not three dice");
        for (int face : TableInvariants::Codes(t.Dice_ary))
            if (face < 0 || face > 5)
                Fault(id, "a die shows " + std::to_string(face));
    }
    const bool over = id == IDs::Event_RoundOver;
    CheckSeats(id, over);
    // Each seat's chips are kept as the base for this round, to be compared with its score when
    // the round is over.
    if (id == IDs::Event_Start_Round) {
        FChips_At_Start.clear();
        for (const auto& p : players)
            FChips_At_Start.push_back(p.Chip);
    }
    if (over)
        CheckRoundOver();
}

void ClientAtTable::CheckSeats(IDs id, bool shown) {
    const TTessaro_Client& t = Table();
    const auto& players = t.Player_List;
    // For an onlooker Seat() is -1 and matches no seat, so every hand must then be face down
    // unless the round is over.
    for (const auto& fault :
         TableInvariants::Faults(players, t.Chess_Idx, t.Chess_End, t.SeaPa_ary, Seat(), shown))
        Fault(id, fault);
    // Chips only move between the four seats, so their sum must stay what it was at the start of
    // the game.
    if (FTable_Chips >= 0 && players.size() == 4 && TotalChips(players) != FTable_Chips)
        Fault(id, "the table holds " + std::to_string(TotalChips(players)) + " chips, not " +
                      std::to_string(FTable_Chips));
}

void ClientAtTable::CheckRoundOver() {
    const auto& players = Table().Player_List;
    // Counted even when the seats are malformed; CheckSeats has already reported that, and
    // last_round then keeps the earlier round.
    ++rounds_over;
    if (players.size() != 4)
        return;
    last_round = players;
    for (const auto& fault : TableInvariants::RoundOverFaults(players, FChips_At_Start))
        Fault(IDs::Event_RoundOver, fault);
}

void ClientAtTable::Answer(IDs id) {
    TTessaro_Client& t = Table();
    if (id == IDs::Event_Want_PutPa) {
        const int own = Seat();
        if (t.Can_GMo)
            return t.Req_GMo();
        // Guards the lookup below: an onlooker has no seat to index, and back() on an empty hand
        // is undefined.
        if (own < 0 || TableInvariants::Codes(t.Player_List[own].HandPa_ary).empty())
            return;
        t.Req_PutPa(TableInvariants::Codes(t.Player_List[own].HandPa_ary).back(), false);
        return;
    }
    // A win is the only claim taken; offers of Gun, Pon or Eat alone are cancelled, so the table
    // need not wait for the time limit.
    if (id == IDs::Event_Menu)
        t.Can_Hu ? t.Req_Hu() : t.Req_Cancel();
}

} // namespace server::test
