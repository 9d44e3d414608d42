#pragma once

#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/rules/Bot.h"
#include "server/rules/Round.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TBase_Cmd;
struct TCmd_Player;
struct TCmd_User;
struct TTable_Event_Cmd;

namespace server {

class Store;
class TitleService;
struct Settings;

// How long the table gives each step. The limits are the server's settings;
// the pauses let the client show what happened (the deal, a discard, a claim,
// the scoring) before the next message. Shortened limits shorten the pauses
// in the same proportion, so a test or a load run plays as fast as its limits.
struct TableTiming {
    std::chrono::milliseconds turn{15000};
    std::chrono::milliseconds claim{8000};
    std::chrono::milliseconds join_wait{15000};
    std::chrono::milliseconds start_game{2000};
    std::chrono::milliseconds deal{6000};
    std::chrono::milliseconds discard{800};
    std::chrono::milliseconds claimed{1000};
    std::chrono::milliseconds computer{1000}; // a computer player's move
    std::chrono::milliseconds round_over{10000};

    static TableTiming From(const Settings& settings);
};

// What every table of the server shares.
struct TableContext {
    GameServer& server;
    Store& store;
    TitleService& title;
    TableTiming timing;
    rules::RuleSettings rules;
    std::optional<std::uint64_t> seed;
    // The clock of the leaderboard times.
    std::function<std::int64_t()> now;
    // Told (area, room) when a table has nobody left, from one of its timers.
    std::function<void(int, int)> on_empty;
    // Tests arrange the walls of a room's rounds; none shuffles as usual.
    std::function<std::optional<rules::Wall>(const Lobby::Room&, int banker)> arrange;
    // Log the table as a player sees it when the player is asked for a turn
    // or comes back (the server's "log-table-views" setting).
    bool log_views = false;
};

// One room's table: who is in the room, the four seats, the join wait and
// the game of four rounds with its time limits. People's requests, automatic
// play and computer players all act through Act, so the rules are applied in
// one place. Every message carries the whole table as its recipient may see
// it. Game thread only.
class Table {
public:
    Table(TableContext& context, Lobby::Room& room, const Lobby::Area& area);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // The session has a free lobby seat here (or holds a seat it left) and
    // may sit down. A session that is already in the room is resynchronised.
    void Enter(Session& session);
    // Gone from the room: by request, or (closed) because the connection
    // ended; a player whose connection ends keeps the seat for the rest of
    // the game and gets it back by entering again.
    void Leave(Session& session, bool closed);
    void Handle(Session& session, TBase_Cmd& cmd);

    // The user has a seat here that stays theirs whatever they ask for: held
    // while they are away, or in a round that is not settled yet.
    bool HoldsSeat(int uid) const;
    // Nobody in the room and no seat held: the table can go.
    bool Empty() const;
    bool Playing() const { return FPlaying; }
    const Lobby::Room& Room() const { return FRoom; }

    // For tests and checks: the round in play, if any.
    const rules::Round* CurrentRound() const { return FRound ? &*FRound : nullptr; }
    std::int64_t SeatChips(int seat) const { return FSeats[seat].chips; }

    // The message that tells a player the area asks for more chips.
    static std::string TooFewChipsMessage(const Lobby::Area& area);
    // What a player who asks for a seat in a full room is told.
    static constexpr const char* kRoomFullMessage = "這個房間已經坐滿了。";

private:
    struct Seat {
        int uid = 0;     // 0: a computer player
        int session = 0; // the player's connection while here, 0 while away
        bool ai = false; // automatic play asked for
        int avatar = 0;  // 1..5 for a computer player
        std::int64_t chips = 0;
        // The connection that left during the round: the seat stays the
        // person's (played automatically) until the round is settled.
        int left = 0;
        bool Human() const { return uid != 0; }
        bool Present() const { return session != 0; }
        bool Interactive() const { return Human() && Present() && !ai; }
    };
    struct Member {
        int session = 0;
        int uid = 0;
        int lobby_seat = 0;
    };
    enum class Prompt { None, Turn, Claim };

    // ---- room
    Session* SessionOf(const Member& m) const;
    Member* FindMember(int session_id);
    int SeatOf(const Member& m) const; // the game seat the member plays, or -1 (onlooker)
    void SendToAll(const TBase_Cmd& cmd, int except_session = 0);
    void SendLeave(int uid, const std::string& message, Session* to);
    void FreeLobbySeat(int lobby_seat, int uid);
    void CheckEmpty();
    // The round is dealt and not settled yet: every seat's result is its holder's.
    bool RoundInPlay() const;
    // A computer player takes the seat for the rest of the game.
    void GiveToComputer(int seat_no);
    // The seats left during the settled round go to computer players.
    void ReleaseLeavers();
    void StopGame();
    // The person's connection for the seat: a member's, or the one that left
    // during the round; null when neither is there.
    Session* PersonOf(const Seat& seat) const;

    // ---- waiting and starting
    void BeginWait();
    void SendWaitJoin();
    void StartGame();
    void StartRound();
    void EndGame();

    // ---- the round
    void Continue();
    void BeginTurn();
    void OpenClaims();
    void ClaimsResolved(const std::array<std::size_t, rules::kSeats>& melds_before);
    void FinishRound();
    rules::Refusal Act(int seat, const rules::Action& action);
    std::optional<rules::Action> AutoAction(int seat) const;
    void ActAutomatically(int seat);
    void OnTurnTimeout(int seat);
    void OnClaimTimeout();
    void Refused(Session& session, const std::string& what);
    void PromptAgain(int seat);
    // The seat was asked for its turn and the turn is still open.
    bool TurnPromptOpen(int seat) const;
    // The options are those of the seat's turn as it stands (computed once
    // per turn by the caller that decides whether to ask at all).
    void SendTurn(int seat, const rules::TurnOptions& options);
    void SendMenu(int seat);
    void Resync(Session& session, int seat);
    // The "log_views" line: the table as the seat's player is sent it.
    void LogView(int seat, const char* moment) const;

    // ---- requests
    void OnStart_Game(Session& session, const Member& member);
    void OnSet_AI(Session& session, int seat, bool on);
    std::optional<rules::Action> ActionOf(const TBase_Cmd& cmd, int seat) const;

    // ---- views
    std::vector<TCmd_User> Users() const;
    std::vector<TCmd_Player> Players(int viewer) const;
    void FillTable(TTable_Event_Cmd& ev, int viewer, int player_no) const;
    template <class Event> void SendTable(int player_no, const std::function<void(Event&)>& extra = {});
    int SecondsLeft() const;

    // ---- timers
    void Schedule(std::chrono::milliseconds delay, std::function<void()> fn);
    void SetDeadline(std::chrono::milliseconds limit, std::function<void()> fn);
    void CancelTimers();

    TableContext& FContext;
    Lobby::Room& FRoom;
    const Lobby::Area& FArea;
    rules::HandAnalyzer FAnalyzer;
    rules::Bot FBot;
    rules::Random FRandom;
    std::vector<Member> FMembers;
    std::array<Seat, rules::kSeats> FSeats{};
    bool FPlaying = false;
    rules::BankerState FBanker;
    std::optional<rules::Round> FRound;
    std::optional<rules::Settlement> FSettled; // the scores of the round just over
    std::array<std::int64_t, rules::kSeats> FScores{};
    Prompt FPrompt = Prompt::None;
    std::chrono::steady_clock::time_point FDeadline{};
    GameServer::TimerId FStepTimer = 0;
    GameServer::TimerId FLimitTimer = 0;
    GameServer::TimerId FWaitTimer = 0;
};

} // namespace server
