#pragma once

#include "server/Service.h"

#include <cstdint>
#include <functional>
#include <string>

struct TReq_Free_Chip;
struct TReq_Marquee;
struct TReq_Room_List;
struct TReq_LeaderBoard_Data;
struct TReq_Update_LeaderBoard;

namespace server {

class GameServer;
class Lobby;
class Store;
struct Settings;

// "TTitle_Service": the lobby. Title data, player counts, free chips,
// marquee lines, room lists and the leaderboard.
class TitleService : public Service {
public:
    static constexpr int kAnnouncedWinTai = 10;         // wins of at least this many 台 reach every lobby
    static constexpr std::size_t kMaxMarqueeText = 200; // characters of one line

    TitleService(GameServer& server, Store& store, Lobby& lobby, const Settings& settings);

    std::string_view Id() const override;
    std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body) override;
    void Handle(Session& session, TBase_Cmd& cmd) override;

    // Game thread: shows a line once in every lobby (signed-in players not at a table).
    void PushMarquee(const std::string& text);
    // Game thread: the table module reports a win; a big one is announced.
    void OnWin(const std::string& nickname, int area_id, int tai);
    // Adds a standing line; every lobby picks it up with its next catch-up.
    int AddStandingMarquee(const std::string& text);

    // The clock of the daily limits and the leaderboard times (tests move it).
    std::function<std::int64_t()> Now;

private:
    void OnTitle_Data(Session& s);
    void OnPlayer_CC(Session& s);
    void OnFree_Chip(Session& s, TReq_Free_Chip& req);
    void OnMarquee(Session& s, TReq_Marquee& req);
    void OnRoom_List(Session& s, TReq_Room_List& req);
    void OnLeaderBoard(Session& s);
    void OnLeaderBoard_Data(Session& s, TReq_LeaderBoard_Data& req);
    void OnUpdate_LeaderBoard(Session& s, TReq_Update_LeaderBoard& req);
    void SeedMarquee();

    GameServer& FServer;
    Store& FStore;
    Lobby& FLobby;
    const Settings& FSettings;
};

} // namespace server
