/*
 * Routes signed-in players' commands to the table of the room they are in, and owns those tables,
 * keyed by area and room. A request to enter picks a room, takes the session out of any other
 * room, and creates the table on first use. After a command, a departure or a closed connection,
 * the table is checked again and erased once it is empty. Tables that empty later, on a timer,
 * report back through the shared context.
 */
#include "server/table/TableService.h"

#include "engine/Debug.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/Settings.h"
#include "table/TTessaro_Cmds.h"

#include <chrono>

namespace server {

namespace {

const std::string kServiceId = TTessaro_Service_Id;

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The context is filled by position, so this list must follow the field order of TableContext; the
// empty braces leave the rules at their defaults and both callbacks unset.
TableService::TableService(GameServer& server, Store& store, Lobby& lobby, const Settings& settings,
                           TitleService& title)
    : FServer(server),
      FLobby(lobby), FContext{server,  store, title, TableTiming::From(settings), {}, settings.seed,
                              UnixNow, {},    {},    settings.log_table_views} {
    // Posted, not called directly: the table reports from one of its own timers, and Drop would
    // destroy it while its code is still running.
    FContext.on_empty = [this](int area_id, int room_id) {
        FServer.Post([this, area_id, room_id] { Drop(area_id, room_id); });
    };
}

TableService::~TableService() = default;

std::string_view TableService::Id() const {
    return kServiceId;
}

std::shared_ptr<TBase_Cmd> TableService::Decode(std::string_view job_id, std::string_view body) {
    return TTessaro_Service_Decoders().Decode(job_id, body);
}

Table* TableService::Find(int area_id, int room_id) {
    auto it = FTables.find({area_id, room_id});
    return it == FTables.end() ? nullptr : it->second.get();
}

void TableService::Handle(Session& s, TBase_Cmd& cmd) {
    const auto& job = cmd.Job_Id;
    if (!s.SignedIn()) {
        s.Refused(job + " before sign-in");
        return;
    }
    if (job == "TReq_Enter_Room")
        return OnEnter_Room(s, static_cast<TReq_Enter_Room&>(cmd));
    if (job == "TReq_Test") {
        FServer.Send(s, TRet_Test());
        return;
    }
    Table* table = s.InRoom() ? Find(s.area_id, s.room_id) : nullptr;
    if (!table) {
        s.Refused(job + " when not at a table");
        return;
    }
    // Copied first because the command may take the session out of the room, and Drop still needs
    // to know which table to check.
    int area_id = s.area_id, room_id = s.room_id;
    table->Handle(s, cmd);
    Drop(area_id, room_id);
}

void TableService::OnClosed(Session& s) {
    if (!s.InRoom())
        return;
    int area_id = s.area_id, room_id = s.room_id;
    if (Table* table = Find(area_id, room_id))
        table->Leave(s, true);
    Drop(area_id, room_id);
}

void TableService::Refuse(Session& s, const std::string& message) {
    s.Refused("TReq_Enter_Room: " + message);
    TEvent_Leave_Room ev;
    ev.UId = s.uid;
    ev.Message = message;
    FServer.Send(s, ev);
}

// The area lookup is dereferenced unchecked, so the room must belong to an area the lobby knows.
Table& TableService::TableOf(Lobby::Room& room) {
    auto& slot = FTables[{room.area_id, room.room_id}];
    if (!slot)
        slot = std::make_unique<Table>(FContext, room, *Lobby::FindArea(room.area_id));
    return *slot;
}

Table* TableService::HeldSeat(int uid) {
    for (auto& [key, table] : FTables)
        if (table->HoldsSeat(uid))
            return table.get();
    return nullptr;
}

// Emptiness is tested here, not taken from the caller, so a posted drop spares a table someone has
// entered meanwhile.
void TableService::Drop(int area_id, int room_id) {
    auto it = FTables.find({area_id, room_id});
    if (it != FTables.end() && it->second->Empty())
        FTables.erase(it);
}

void TableService::OnEnter_Room(Session& s, const TReq_Enter_Room& req) {
    // A person holds one seat at most: whatever room they ask for, a player
    // with a seat in a game (back from a lost connection, or gone from a round
    // not settled yet) sits down at that seat again.
    Lobby::Room* room = nullptr;
    // Comes before the area, chip and free-seat checks, so none of them can keep a player from a
    // held seat.
    if (Table* held = HeldSeat(s.uid)) {
        room = FLobby.FindRoom(held->Room().area_id, held->Room().room_id);
        engine::Debug::Log("server: " + s.Name() + ": holds a seat in room " + std::to_string(room->area_id) +
                           "-" + std::to_string(room->room_id) + ": back there");
        return EnterRoom(s, *room);
    }
    const auto* area = Lobby::FindArea(req.Area_Id);
    if (!area)
        return Refuse(s, "沒有這個場地。");
    if (!Lobby::Admits(req.Area_Id, s.user.chip))
        return Refuse(s, Table::TooFewChipsMessage(*area));
    // From area 2, room 5, a request for (2, 0) or (2, 5) stays here, while (2, 7) goes on to the
    // free-seat check.
    if (s.InRoom() && s.area_id == req.Area_Id && (req.Room_Id == 0 || req.Room_Id == s.room_id)) {
        room = FLobby.FindRoom(s.area_id, s.room_id); // entered again: the table resends itself
    } else if (req.Room_Id == 0) {
        room = FLobby.PickRoom(req.Area_Id);
        if (!room)
            return Refuse(s, "目前沒有空位的房間，請稍後再試。");
    } else {
        room = FLobby.FindRoom(req.Area_Id, req.Room_Id);
        if (!room)
            return Refuse(s, "沒有這個房間。");
        if (room->FreeSeat() < 0)
            return Refuse(s, Table::kRoomFullMessage);
    }
    EnterRoom(s, *room);
}

void TableService::EnterRoom(Session& s, Lobby::Room& room) {
    // The old room is left only now, after the checks, so a refused request leaves the player
    // where they were.
    if (s.InRoom() && (s.area_id != room.area_id || s.room_id != room.room_id)) {
        int old_area = s.area_id, old_room = s.room_id;
        if (Table* old = Find(old_area, old_room))
            old->Leave(s, false);
        Drop(old_area, old_room);
    }
    TableOf(room).Enter(s);
    Drop(room.area_id, room.room_id);
}

} // namespace server
