#pragma once

#include "server/Service.h"
#include "server/table/Table.h"

#include <map>
#include <memory>
#include <utility>

struct TReq_Enter_Room;

namespace server {

class GameServer;
class Lobby;
class Store;
class TitleService;
struct Settings;

// "TTessaro_Service": the tables of the lobby's rooms. It admits players to
// a room by the area's chip rule, keeps one table per occupied room and
// hands every other table request to the table of the sender's room.
class TableService : public Service {
public:
    TableService(GameServer& server, Store& store, Lobby& lobby, const Settings& settings,
                 TitleService& title);
    ~TableService() override;

    std::string_view Id() const override;
    std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body) override;
    void Handle(Session& session, TBase_Cmd& cmd) override;
    void OnClosed(Session& session) override;

    // Game thread: the table of a room, or null when nobody is there.
    Table* Find(int area_id, int room_id);
    std::size_t TableCount() const { return FTables.size(); }
    // What every table shares: tests set the timing and arrange walls here
    // (on the game thread, before the tables play).
    TableContext& Context() { return FContext; }

private:
    void OnEnter_Room(Session& s, const TReq_Enter_Room& req);
    void Refuse(Session& s, const std::string& message);
    Table& TableOf(Lobby::Room& room);
    Table* HeldSeat(int uid);
    // Into the room, from the room the session is in if another.
    void EnterRoom(Session& s, Lobby::Room& room);
    void Drop(int area_id, int room_id);

    GameServer& FServer;
    Lobby& FLobby;
    TableContext FContext;
    std::map<std::pair<int, int>, std::unique_ptr<Table>> FTables;
};

} // namespace server
