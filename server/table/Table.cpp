/*
 * Runs one room: seating, the wait for players, the rounds and the chips. Players' requests enter
 * through Handle and automatic moves through ActAutomatically; both reach Act, which applies the
 * move to FRound and, once it is complete, announces it and schedules the next step. Continue
 * picks that step from the round's phase, and FinishRound settles the chips before the next round
 * or EndGame. FPrompt tells which question is open. FStepTimer, FLimitTimer and FWaitTimer are 0
 * when idle, and their callbacks capture the table, so they must be cancelled before it goes.
 */
#include "server/table/Table.h"

#include "engine/Debug.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/TitleService.h"
#include "table/TTessaro_Cmds.h"

#include <algorithm>
#include <climits>
#include <random>

namespace server {

namespace {

using std::chrono::milliseconds;
using namespace rules;

// The turn time at which the pauses of TableTiming run at full length; TableTiming::From scales
// against it.
constexpr milliseconds kDefaultTurn{15000};
constexpr int kFaceDown = -1;
// A computer player brings a stack of this many base bets.
constexpr std::int64_t kComputerStack = 100;

milliseconds Scaled(milliseconds pause, double scale) {
    return milliseconds(static_cast<milliseconds::rep>(static_cast<double>(pause.count()) * scale));
}

// Chips are counted in 64 bits at the table but sent and stored as int, so a value out of range
// sticks at the limit and does not wrap round.
int Saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Rounds up, so a client shows 1 and not 0 while any time is left: 14001 ms gives 15, 1 ms gives
// 1. A deadline already past gives 0.
int CeilSeconds(milliseconds ms) {
    return static_cast<int>(std::max<milliseconds::rep>(0, (ms.count() + 999) / 1000));
}

// A comma goes in wherever the number of digits still to come is a multiple of three: for 12345
// that is before index 2, giving 12,345.
std::string Thousands(int n) {
    auto digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// With a fixed seed the room number is added in, area 2 room 5 adding 205, so rooms differ from
// each other but repeat from one run to the next. Without one, the seed is drawn from the system.
std::uint64_t TableSeed(const std::optional<std::uint64_t>& seed, const Lobby::Room& room) {
    if (!seed)
        return std::random_device{}() * 0x100000001ull + std::random_device{}();
    // Each room plays its own repeatable sequence of games.
    return *seed * 1000003ull + static_cast<std::uint64_t>(room.area_id * 100 + room.room_id);
}

std::vector<int> Codes(const std::vector<Piece>& pieces) {
    return std::vector<int>(pieces.begin(), pieces.end());
}

// The signed-in user as the others in the room see it.
TCmd_User UserOf(const Session& s) {
    TCmd_User u;
    u.Id = s.uid;
    u.Sex = s.user.sex;
    u.Image_Url = s.user.image_url;
    u.Image_No = s.user.image_no;
    u.NickName = s.user.nickname;
    u.Chip = s.user.chip;
    return u;
}

} // namespace

TableTiming TableTiming::From(const Settings& settings) {
    TableTiming t;
    t.turn = settings.turn_time;
    t.claim = settings.claim_time;
    t.join_wait = settings.join_wait_time;
    // A turn time below the default shortens the pauses in proportion, 3000 ms giving a scale of
    // 0.2; a longer one leaves them as they are. An explicit round_over_time is applied after the
    // scaling and so is taken unscaled.
    double scale = std::min(1.0, static_cast<double>(settings.turn_time.count()) / kDefaultTurn.count());
    for (auto* pause : {&t.start_game, &t.deal, &t.discard, &t.claimed, &t.computer, &t.round_over})
        *pause = Scaled(*pause, scale);
    if (settings.round_over_time)
        t.round_over = *settings.round_over_time;
    return t;
}

std::string Table::TooFewChipsMessage(const Lobby::Area& area) {
    return std::string("點數不足：進入") + area.name + "需要至少 " + Thousands(area.min_chips) + " 點。";
}

Table::Table(TableContext& context, Lobby::Room& room, const Lobby::Area& area)
    : FContext(context), FRoom(room), FArea(area), FAnalyzer(context.rules), FBot(FAnalyzer),
      FRandom(TableSeed(context.seed, room)) {}

// A timer firing later would call into a destroyed table.
Table::~Table() {
    CancelTimers();
}

// ---------------------------------------------------------------- room

Session* Table::SessionOf(const Member& m) const {
    return FContext.server.FindSession(m.session);
}

Table::Member* Table::FindMember(int session_id) {
    for (auto& m : FMembers)
        if (m.session == session_id)
            return &m;
    return nullptr;
}

// Gives -1 for an onlooker, whose lobby_seat is reserved but still played by the computer. The
// session must match as well as the user, so only the connection that occupies the seat can act
// for it.
int Table::SeatOf(const Member& m) const {
    const Seat& seat = FSeats[m.lobby_seat];
    return seat.uid == m.uid && seat.session == m.session ? m.lobby_seat : -1;
}

// A user who is away holds the seat for as long as the game keeps it for them; one who is present
// holds it only until the round is settled.
bool Table::HoldsSeat(int uid) const {
    return FPlaying && std::any_of(FSeats.begin(), FSeats.end(), [&](const Seat& s) {
               return s.uid == uid && (!s.Present() || RoundInPlay());
           });
}

// Stays true between the winning move and the settlement, when FRound->isOver() is already true,
// because the seat's owner has yet to win or pay.
bool Table::RoundInPlay() const {
    return FRound && !FSettled;
}

// Looks among the members first, then for the connection of someone who left during the round. The
// uid is compared again there because that connection may meanwhile belong to another user or
// none.
Session* Table::PersonOf(const Seat& seat) const {
    for (const auto& m : FMembers)
        if (m.uid == seat.uid)
            if (Session* s = SessionOf(m))
                return s;
    Session* s = seat.left ? FContext.server.FindSession(seat.left) : nullptr;
    return s && s->uid == seat.uid ? s : nullptr;
}

// A seat held for an absent player keeps the table alive even when no connection is left in the
// room.
bool Table::Empty() const {
    return FMembers.empty() &&
           std::none_of(FSeats.begin(), FSeats.end(), [](const Seat& s) { return s.Human(); });
}

void Table::SendToAll(const TBase_Cmd& cmd, int except_session) {
    for (const auto& m : FMembers)
        if (m.session != except_session)
            if (Session* s = SessionOf(m))
                FContext.server.Send(*s, cmd);
}

// The uid check keeps a late release from clearing a seat that has since gone to someone else.
void Table::FreeLobbySeat(int lobby_seat, int uid) {
    if (FRoom.seats[lobby_seat] == uid)
        FRoom.seats[lobby_seat] = 0;
}

// Each caller returns straight after this, so that nothing touches the table once on_empty has
// run. Keep it the last step.
void Table::CheckEmpty() {
    if (!Empty())
        return;
    CancelTimers();
    if (FContext.on_empty)
        FContext.on_empty(FRoom.area_id, FRoom.room_id);
}

void Table::Enter(Session& s) {
    // The same user on an older connection that has not closed yet gives way.
    for (const auto& m : std::vector<Member>(FMembers))
        if (m.uid == s.uid && m.session != s.id)
            if (Session* old = SessionOf(m))
                Leave(*old, true);
    // The loop above walks a copy because Leave erases from FMembers. It passes closed = true, so
    // during a game the older connection's seat is held and the search below finds it for the new
    // one.
    Member* member = FindMember(s.id);
    bool again = member != nullptr;
    if (!member) {
        // A seat held for this user comes before any free one; it is still reserved in FRoom, so
        // FreeSeat would not return it.
        int lobby_seat = -1;
        for (int i = 0; i < kSeats; ++i)
            if (FSeats[i].uid == s.uid && !FSeats[i].Present())
                lobby_seat = i; // back at the seat held during the game
        if (lobby_seat < 0)
            lobby_seat = FRoom.FreeSeat();
        if (lobby_seat < 0) {
            // Told as any refused entry is, so the client does not wait for a seat.
            Refused(s, "TReq_Enter_Room: the room is full");
            return SendLeave(s.uid, kRoomFullMessage, &s);
        }
        FRoom.seats[lobby_seat] = s.uid;
        FMembers.push_back({s.id, s.uid, lobby_seat});
        member = &FMembers.back();
        s.area_id = FRoom.area_id;
        s.room_id = FRoom.room_id;
        s.seat = lobby_seat;
        Seat& seat = FSeats[lobby_seat];
        // Three cases: a returning player takes over the held seat with its chips; before a game a
        // newcomer sits down with the chips of the session; during a game a newcomer only watches,
        // and StartRound seats them later.
        if (seat.uid == s.uid) {
            seat.session = s.id;
            seat.ai = false;
            seat.left = 0;
            engine::Debug::Log("server: " + s.Name() + ": back at seat " + std::to_string(lobby_seat) +
                               " of room " + std::to_string(FRoom.area_id) + "-" +
                               std::to_string(FRoom.room_id));
        } else if (!FPlaying) {
            seat = Seat{s.uid, s.id, false, 0, s.user.chip};
        }
    }
    TRet_Enter_Room ret;
    ret.Room_Id = FRoom.room_id;
    ret.Base_Bet = FArea.base_bet;
    ret.User_ary = Users();
    FContext.server.Send(s, ret);
    // Someone who asks to enter again gets the reply but is not announced a second time.
    if (!again) {
        TEvent_Enter_Room ev;
        ev.User = UserOf(s);
        SendToAll(ev, s.id);
    }
    // The first to arrive starts the countdown and later ones are told the time left. Four players
    // ready to act start the game at once, and StartGame then cancels the countdown.
    if (!FPlaying) {
        if (!FWaitTimer)
            BeginWait();
        else
            SendWaitJoin();
        if (std::all_of(FSeats.begin(), FSeats.end(), [](const Seat& seat) { return seat.Interactive(); }))
            StartGame();
        return;
    }
    Resync(s, SeatOf(*member));
}

void Table::SendLeave(int uid, const std::string& message, Session* to) {
    TEvent_Leave_Room ev;
    ev.UId = uid;
    ev.Message = message;
    if (to)
        FContext.server.Send(*to, ev);
    else
        SendToAll(ev);
}

// `closed` means a lost connection, false a departure by choice. The difference decides how long a
// seat is held during a game. The caller has to run CheckEmpty afterwards where the table may have
// become empty.
void Table::Leave(Session& s, bool closed) {
    auto it =
        std::find_if(FMembers.begin(), FMembers.end(), [&](const Member& m) { return m.session == s.id; });
    if (it == FMembers.end())
        return;
    // Copied, and its seat looked up, before the erase makes the iterator invalid.
    Member m = *it;
    int seat_no = SeatOf(m);
    FMembers.erase(it);
    s.area_id = 0;
    s.room_id = 0;
    s.seat = -1;
    bool held = false;
    if (seat_no >= 0) {
        Seat& seat = FSeats[seat_no];
        if (!FPlaying) {
            seat = Seat{};
        } else if (closed || RoundInPlay()) {
            // Held for the player, the computer plays it meanwhile: after a
            // lost connection until they come back, after leaving until the
            // round is settled, which they win or pay as if they had stayed.
            seat.session = 0;
            seat.ai = false;
            seat.left = closed ? 0 : s.id;
            held = true;
        } else {
            // Between rounds nothing is left to win or pay, so someone leaving by choice gives up
            // the seat at once.
            GiveToComputer(seat_no);
        }
    }
    // A held seat stays reserved in the lobby too, so no newcomer is placed on it.
    if (!held)
        FreeLobbySeat(m.lobby_seat, m.uid);
    engine::Debug::Log("server: " + s.Name() + (closed ? ": gone from room " : ": left room ") +
                       std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id));
    // The leaver is no longer in FMembers, so only the others receive this.
    SendLeave(m.uid, "", nullptr);
    if (!FPlaying) {
        if (FMembers.empty()) {
            CancelTimers();
            FWaitTimer = 0;
        } else {
            SendWaitJoin();
        }
        return;
    }
    if (Empty())
        return StopGame();
    // The round may be waiting for the player who just left, so their open prompt is answered now
    // and the others need not sit out its time limit. FPrompt is checked because without an open
    // prompt a step timer already has the turn in hand, and acting here would play it twice.
    if (seat_no >= 0 && FRound && !FRound->isOver()) {
        bool turn = FRound->phase() == Phase::Turn && FRound->turn() == seat_no;
        auto pending = FRound->pendingClaims();
        bool claim = std::find(pending.begin(), pending.end(), seat_no) != pending.end();
        if (turn && FPrompt == Prompt::Turn)
            ActAutomatically(seat_no);
        else if (claim && FPrompt == Prompt::Claim)
            ActAutomatically(seat_no);
    }
}

// The chips are left as they are: the computer plays on with what the player had at the table. The
// avatar number starts at 1 because Players sends 0 for a human seat.
void Table::GiveToComputer(int seat_no) {
    Seat& seat = FSeats[seat_no];
    seat.uid = 0;
    seat.session = 0;
    seat.ai = false;
    seat.left = 0;
    seat.avatar = 1 + seat_no;
}

// Only players who left by choice have `left` set; a seat held after a lost connection stays held.
// The lobby seat is freed first, since GiveToComputer clears the uid needed for it.
void Table::ReleaseLeavers() {
    for (int i = 0; i < kSeats; ++i)
        if (FSeats[i].left) {
            FreeLobbySeat(i, FSeats[i].uid);
            GiveToComputer(i);
        }
}

void Table::StopGame() {
    CancelTimers();
    FPlaying = false;
    FRound.reset();
    FSettled.reset();
    FPrompt = Prompt::None;
    FSeats = {};
}

// ---------------------------------------------------------------- waiting and starting

void Table::BeginWait() {
    FDeadline = std::chrono::steady_clock::now() + FContext.timing.join_wait;
    if (FWaitTimer)
        FContext.server.Cancel(FWaitTimer);
    // The id is zeroed before StartGame, which would otherwise cancel a timer that has already
    // fired.
    FWaitTimer = FContext.server.After(FContext.timing.join_wait, [this] {
        FWaitTimer = 0;
        StartGame();
    });
    SendWaitJoin();
}

// FDeadline serves both the wait before a game and the prompts within one; the two do not overlap,
// as StartGame ends the wait.
int Table::SecondsLeft() const {
    return CeilSeconds(
        std::chrono::duration_cast<milliseconds>(FDeadline - std::chrono::steady_clock::now()));
}

void Table::SendWaitJoin() {
    TEvent_Wait_Join ev;
    ev.User_ary = Users();
    ev.Player_ary = Players(-1);
    ev.TimeOut = SecondsLeft();
    ev.TimeOut_Max = CeilSeconds(FContext.timing.join_wait);
    SendToAll(ev);
}

// One seated player is enough to start; the others are not asked.
void Table::OnStart_Game(Session& s, const Member& member) {
    if (FPlaying || SeatOf(member) < 0)
        return Refused(s, "TReq_Start_Game: the game is on already");
    FContext.server.Send(s, TRet_Start_Game());
    StartGame();
}

// Reached from the countdown, a player's request and a full table, so a second call must do
// nothing once the game is on.
void Table::StartGame() {
    if (FPlaying || FMembers.empty())
        return;
    if (FWaitTimer)
        FContext.server.Cancel(FWaitTimer);
    FWaitTimer = 0;
    // Computers take the seats without a player, each with its own avatar. Their stack exists only
    // in the seat: a base bet of 50 gives 100 × 50 = 5000 chips, and the store never hears of it.
    for (int i = 0; i < kSeats; ++i)
        if (!FSeats[i].Human())
            FSeats[i] = Seat{0, 0, false, 1 + i, kComputerStack * FArea.base_bet};
    FPlaying = true;
    FBanker = {};
    engine::Debug::Log("server: room " + std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id) +
                       ": the game starts");
    TEvent_Start_Game ev;
    ev.User_ary = Users();
    ev.Player_ary = Players(-1);
    SendToAll(ev);
    Schedule(FContext.timing.start_game, [this] { StartRound(); });
}

void Table::StartRound() {
    // Onlookers sit down at the seats the computer kept for them.
    for (const auto& m : FMembers) {
        Seat& seat = FSeats[m.lobby_seat];
        if (!seat.Human()) {
            Session* s = SessionOf(m);
            seat = Seat{m.uid, m.session, false, 0, s ? s->user.chip : 0};
        }
    }
    // Cleared before the new round is dealt, because Players shows all hands face up as long as a
    // settlement is present.
    FSettled.reset();
    FScores = {};
    std::optional<Wall> arranged;
    // The arrange hook may supply a prepared wall; when it is absent or returns nothing, the round
    // uses the table's own random sequence.
    if (FContext.arrange)
        arranged = FContext.arrange(FRoom, FBanker.banker());
    if (arranged)
        FRound.emplace(FAnalyzer, FBanker.banker(), std::move(*arranged));
    else
        FRound.emplace(FAnalyzer, FBanker.banker(), FRandom);
    auto dice = FRound->dice();
    SendTable<TEvent_Start_Round>(FBanker.banker(), [&](TEvent_Start_Round& ev) {
        ev.User_ary = Users();
        ev.Dice_ary = std::vector<int>(dice.begin(), dice.end());
    });
    Schedule(FContext.timing.deal, [this] { Continue(); });
}

void Table::EndGame() {
    FPlaying = false;
    FRound.reset();
    FSettled.reset();
    FPrompt = Prompt::None;
    for (int i = 0; i < kSeats; ++i) {
        Seat& seat = FSeats[i];
        // Seats still held for absent players are given up with the game. The lobby seat has to be
        // freed before the next statement overwrites the uid.
        if (seat.Human() && !seat.Present())
            FreeLobbySeat(i, seat.uid);
        seat = seat.Human() && seat.Present() ? Seat{seat.uid, seat.session, false, 0, seat.chips} : Seat{};
    }
    // Whoever the game left short of the area's rule goes back to the lobby.
    for (const auto& m : std::vector<Member>(FMembers)) {
        // The session's chip count was brought up to date by FinishRound. With FPlaying already
        // false, Leave clears the seat at once; it also erases from FMembers, hence the copy.
        Session* s = SessionOf(m);
        if (s && !Lobby::Admits(FRoom.area_id, s->user.chip)) {
            SendLeave(m.uid, TooFewChipsMessage(FArea), s);
            Leave(*s, false);
        }
    }
    engine::Debug::Log("server: room " + std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id) +
                       ": the game is over");
    if (FMembers.empty())
        return CheckEmpty();
    // Those who remain go straight into the countdown for another game.
    BeginWait();
}

// ---------------------------------------------------------------- the round

void Table::Continue() {
    if (!FRound)
        return;
    // Chooses the next step purely from the round's phase, so each scheduled pause can end in the
    // same call. A draw that yields nothing ends the round.
    switch (FRound->phase()) {
    case Phase::Draw: {
        auto drawn = FRound->draw();
        if (!drawn)
            return FinishRound();
        if (drawn->fromBack)
            SendTable<TEvent_GetBackPa>(FRound->turn());
        else
            SendTable<TEvent_GetPa>(FRound->turn());
        return BeginTurn();
    }
    case Phase::Turn:
        return BeginTurn();
    case Phase::Claims:
        return OpenClaims();
    case Phase::Over:
        return FinishRound();
    }
}

void Table::BeginTurn() {
    int seat_no = FRound->turn();
    const Seat& seat = FSeats[seat_no];
    // The bot chooses when the pause is over, not now, and its move goes through Act like any
    // other.
    if (!seat.Human()) {
        FPrompt = Prompt::None;
        return Schedule(FContext.timing.computer, [this, seat_no] {
            if (auto action = FBot.choose(*FRound, seat_no))
                Act(seat_no, *action);
        });
    }
    auto options = FRound->turnOptions();
    // A locked hand with neither a win nor a concealed four to declare has nothing to decide, so
    // its player is not asked and the move is made after the computer's pause.
    bool choice = options.selfDrawnWin || !options.concealedFours.empty() || !options.locked;
    if (!seat.Interactive() || !choice) {
        // Nobody is asked: a player who comes back meanwhile is not offered this turn.
        FPrompt = Prompt::None;
        return Schedule(FContext.timing.computer, [this, seat_no] { ActAutomatically(seat_no); });
    }
    FPrompt = Prompt::Turn;
    // The deadline comes before the message, which reports the time left from it.
    SetDeadline(FContext.timing.turn, [this, seat_no] { OnTurnTimeout(seat_no); });
    SendTurn(seat_no, options);
    LogView(seat_no, "is asked for its turn");
}

void Table::OpenClaims() {
    auto pending = FRound->pendingClaims();
    // Set before the automatic answers below, because the last of them may resolve the claims, and
    // Act then resets the prompt.
    FPrompt = Prompt::Claim;
    bool waiting = false;
    for (int seat_no : pending)
        if (FSeats[seat_no].Interactive()) {
            waiting = true;
            SendMenu(seat_no);
        }
    // Also set before the automatic answers, so that Act finds the timer to cancel if they settle
    // the claims. Without a player to wait for, no deadline is needed.
    if (waiting)
        SetDeadline(FContext.timing.claim, [this] { OnClaimTimeout(); });
    // The others answer now; the answers stay hidden until the last one is in.
    for (int seat_no : pending)
        if (!FSeats[seat_no].Interactive() && FRound->phase() == Phase::Claims)
            ActAutomatically(seat_no);
}

// The id is cleared first because the timer has fired; Act must not cancel it.
void Table::OnTurnTimeout(int seat_no) {
    FLimitTimer = 0;
    engine::Debug::Log("server: room " + std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id) +
                       ": seat " + std::to_string(seat_no) + " let its time run out");
    ActAutomatically(seat_no);
}

void Table::OnClaimTimeout() {
    FLimitTimer = 0;
    // The phase is checked each time: once the answers suffice, Act resolves the claims and the
    // round moves on, and the seats still in the list must not act in the new phase.
    for (int seat_no : FRound->pendingClaims())
        if (FRound->phase() == Phase::Claims)
            ActAutomatically(seat_no);
}

// The bot's judgement is for computer seats only. A human seat that is absent, on automatic play
// or out of time gets the round's timeout action.
std::optional<Action> Table::AutoAction(int seat_no) const {
    if (!FSeats[seat_no].Human())
        return FBot.choose(*FRound, seat_no);
    return FRound->timeoutAction(seat_no);
}

void Table::ActAutomatically(int seat_no) {
    if (auto action = AutoAction(seat_no))
        Act(seat_no, *action);
}

// Every move passes through here, whether asked for, automatic or timed out. A refused move
// changes neither timers nor prompt, so the player can still answer within the time that remains.
Refusal Table::Act(int seat_no, const Action& action) {
    if (!FRound || FRound->isOver())
        return Refusal::WrongPhase;
    // The phase and the meld counts are taken before apply changes them: the phase tells how to go
    // on, and the counts show ClaimsResolved who gained a meld.
    const Phase phase = FRound->phase();
    std::array<std::size_t, kSeats> melds_before{};
    for (int i = 0; i < kSeats; ++i)
        melds_before[i] = FRound->hand(i).melds.size();
    const Refusal refusal = FRound->apply(seat_no, action);
    if (refusal != Refusal::None)
        return refusal;
    if (phase == Phase::Claims) {
        if (FRound->phase() == Phase::Claims)
            return refusal; // others still to answer
        if (FLimitTimer)
            FContext.server.Cancel(FLimitTimer);
        FLimitTimer = 0;
        FPrompt = Prompt::None;
        ClaimsResolved(melds_before);
        return refusal;
    }
    // A complete move in the own turn ends the prompt and its time limit; otherwise the old limit
    // would fire in a later turn.
    if (FLimitTimer)
        FContext.server.Cancel(FLimitTimer);
    FLimitTimer = 0;
    FPrompt = Prompt::None;
    // The events go out after apply, so the tables they carry already show the move. The pause
    // that follows gives clients time to show it.
    switch (action.kind) {
    case ActionKind::Discard:
        SendTable<TEvent_PutPa>(seat_no, [&](TEvent_PutPa& ev) {
            ev.PutPa = FRound->lastDiscard();
            ev.TenPa = FRound->lastDiscardReady();
        });
        Schedule(FContext.timing.discard, [this] { Continue(); });
        break;
    case ActionKind::ConcealedFour:
        SendTable<TEvent_AGun>(seat_no);
        Schedule(FContext.timing.claimed, [this] { Continue(); });
        break;
    case ActionKind::AddedFour:
        SendTable<TEvent_Gun>(seat_no);
        Schedule(FContext.timing.claimed, [this] { Continue(); });
        break;
    case ActionKind::SelfDrawnWin:
        SendTable<TEvent_GMo>(seat_no);
        // The settlement waits for the pause, so the win is announced while the other hands are
        // still hidden.
        Schedule(FContext.timing.claimed, [this] { FinishRound(); });
        break;
    default:
        break;
    }
    return refusal;
}

void Table::ClaimsResolved(const std::array<std::size_t, kSeats>& melds_before) {
    if (FRound->isOver()) {
        if (FRound->wins().empty())
            return FinishRound();
        // With several winners only the first is named here; the others appear with the
        // settlement.
        SendTable<TEvent_Hu>(FRound->wins().front().seat);
        return Schedule(FContext.timing.claimed, [this] { FinishRound(); });
    }
    for (int i = 0; i < kSeats; ++i) {
        const auto& melds = FRound->hand(i).melds;
        // A claim is recognised by its new meld: if seat 2 went from 1 meld to 2, it made the
        // claim, and the type of its last meld selects the event. One discard can go to one meld
        // only, hence the return after the first.
        if (melds.size() == melds_before[i])
            continue;
        switch (melds.back().type) {
        case MeldType::OpenFour:
            SendTable<TEvent_Gun>(i);
            break;
        case MeldType::Triple:
            SendTable<TEvent_Pon>(i);
            break;
        default:
            SendTable<TEvent_Eat>(i);
            break;
        }
        return Schedule(FContext.timing.claimed, [this] { Continue(); });
    }
    Continue(); // nobody claimed: the next player draws
}

void Table::FinishRound() {
    // FSettled marks the round as paid, so a second call cannot move the chips again.
    if (!FRound || FSettled)
        return;
    FPrompt = Prompt::None;
    if (FLimitTimer)
        FContext.server.Cancel(FLimitTimer);
    FLimitTimer = 0;
    Settlement settled = FRound->settle(FBanker.consecutive, FArea.base_bet);
    // Nobody pays more than they hold, so the chips at the table add up.
    FScores = {};
    std::array<std::int64_t, kSeats> left{};
    for (int i = 0; i < kSeats; ++i)
        left[i] = FSeats[i].chips;
    for (const auto& p : settled.payments) {
        // Payments are served in order until the payer has nothing left: with 500 chips and two
        // debts of 300, the first winner gets 300 and the second 200. Winnings of this round are
        // not added to `left`, so they cannot be used to pay.
        std::int64_t paid = std::clamp<std::int64_t>(p.amount, 0, left[p.from]);
        left[p.from] -= paid;
        FScores[p.from] -= paid;
        FScores[p.to] += paid;
    }
    std::vector<ChipChange> changes;
    // Runs parallel to `changes`: entry k names the seat to which entry k of the store's totals
    // belongs. Computers and unchanged seats are in neither.
    std::vector<int> change_seats;
    for (int i = 0; i < kSeats; ++i)
        if (FSeats[i].Human() && FScores[i] != 0) {
            changes.push_back({FSeats[i].uid, Saturated(FScores[i])});
            change_seats.push_back(i);
        }
    // Stays empty when there is nothing to store, which is no failure. Once the store is asked, an
    // exception and a refusal both leave it empty and are treated alike.
    std::optional<std::vector<int>> totals;
    if (!changes.empty()) {
        try {
            totals = FContext.store.SettleRound(
                changes, "table " + std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id),
                FContext.now());
        } catch (const std::exception& e) {
            engine::Debug::Log(std::string("server: the chips of a round were not stored: ") + e.what());
        }
        if (!totals) {
            // The store refused: nobody's chips move, and the table says so.
            engine::Debug::Log("server: room " + std::to_string(FRoom.area_id) + "-" +
                               std::to_string(FRoom.room_id) + ": the round's chips were not moved");
            // Zeroing every score also keeps the computers' chips where they are, so a round that
            // was not stored has no effect on any seat.
            FScores = {};
        }
    }
    for (auto i = 0; i < kSeats; ++i)
        if (!FSeats[i].Human())
            FSeats[i].chips += FScores[i];
    if (totals) {
        for (std::size_t k = 0; k < change_seats.size(); ++k) {
            Seat& seat = FSeats[change_seats[k]];
            // The store's total is taken over and not computed here, so the seat and the session
            // show what is actually stored.
            seat.chips = (*totals)[k];
            if (Session* s = PersonOf(seat))
                s->user.chip = (*totals)[k];
        }
    }
    // The amounts really paid replace the computed ones; winners, payers and items stay as
    // settled. Storing the settlement is what turns the hands face up, so it must precede
    // TEvent_RoundOver.
    settled.score = FScores;
    FSettled = settled;
    for (const auto& w : FRound->wins()) {
        const Seat& seat = FSeats[w.seat];
        if (!seat.Human())
            continue;
        // The banker figures are filled in at the banker's seat only, so another winner is counted
        // by items alone. A banker with 3 台 after one kept round counts 3 + 1 + 2 = 6.
        int tai = totalTai(w.tai) + settled.bankerTai[w.seat][0] + settled.bankerTai[w.seat][1];
        const Session* s = PersonOf(seat);
        FContext.title.OnWin(s ? s->user.nickname : std::string(), FRoom.area_id, tai);
    }
    // A round without a winner names the banker.
    int player_no = FRound->wins().empty() ? FRound->banker() : FRound->wins().front().seat;
    SendTable<TEvent_RoundOver>(player_no);
    // Advanced only after the event, which still has to carry the number of the round just played.
    FBanker = FBanker.next(FRound->bankerWon(), FRound->isDrawnRound());
    Schedule(FContext.timing.round_over, [this] {
        // Leavers go first, so that a table with nobody but them counts as empty and stops. A seat
        // held after a lost connection keeps the game going.
        ReleaseLeavers();
        if (Empty()) {
            StopGame();
            return CheckEmpty();
        }
        if (FBanker.gameOver())
            EndGame();
        else
            StartRound();
    });
}

// ---------------------------------------------------------------- requests

void Table::Refused(Session& s, const std::string& what) {
    s.Refused(what);
}

std::optional<Action> Table::ActionOf(const TBase_Cmd& cmd, int seat_no) const {
    const auto& job = cmd.Job_Id;
    // The same request means different things by phase: TReq_Gun adds to a triple in the own turn
    // but claims a discard otherwise, and TReq_Cancel declines a claim but plays the drawn piece
    // of a ready hand.
    const bool turn = FRound->phase() == Phase::Turn;
    if (job == "TReq_PutPa") {
        const auto& req = static_cast<const TReq_PutPa&>(cmd);
        return Action{.kind = ActionKind::Discard, .piece = req.PutPa, .ready = req.TenPa};
    }
    if (job == "TReq_AGun")
        return Action{.kind = ActionKind::ConcealedFour, .piece = static_cast<const TReq_AGun&>(cmd).AGun_Pa};
    if (job == "TReq_Gun")
        return Action{.kind = turn ? ActionKind::AddedFour : ActionKind::Four};
    if (job == "TReq_Pon")
        return Action{.kind = ActionKind::Triple};
    if (job == "TReq_Eat")
        return Action{.kind = ActionKind::Run};
    if (job == "TReq_Hu")
        return Action{.kind = ActionKind::Win};
    if (job == "TReq_GMo")
        return Action{.kind = ActionKind::SelfDrawnWin};
    if (job == "TReq_Cancel") {
        // The drawn piece is the last of the concealed ones while holdsDrawnPiece is true. A hand
        // that is not ready gets no action from a cancel in its own turn, and Handle refuses the
        // request.
        if (!turn)
            return Action{.kind = ActionKind::Decline};
        // In the own turn a ready hand declines its win or four: the drawn piece goes.
        if (FRound->isReady(seat_no) && FRound->holdsDrawnPiece(seat_no))
            return Action{.kind = ActionKind::Discard, .piece = FRound->hand(seat_no).concealed.back()};
    }
    return std::nullopt;
}

// Requests that need no round are dealt with first: leaving, starting and switching automatic
// play. The rest need a seat, a round that is not over and a prompt open for that very seat.
void Table::Handle(Session& s, TBase_Cmd& cmd) {
    Member* member = FindMember(s.id);
    if (!member)
        return Refused(s, cmd.Job_Id + " when not at this table");
    const auto& job = cmd.Job_Id;
    if (job == "TReq_Leave_Room") {
        Leave(s, false);
        return CheckEmpty();
    }
    if (job == "TReq_Start_Game")
        return OnStart_Game(s, *member);
    int seat_no = SeatOf(*member);
    if (job == "TReq_Set_AI") {
        if (seat_no < 0 || !FPlaying)
            return Refused(s, "TReq_Set_AI without a seat in the game");
        return OnSet_AI(s, seat_no, static_cast<TReq_Set_AI&>(cmd).AI_Flag);
    }
    if (!FRound || FRound->isOver() || seat_no < 0)
        return Refused(s, job + ": no round in play for this player");
    auto action = ActionOf(cmd, seat_no);
    if (!action)
        return Refused(s, job + " is not a request of this moment");
    // The phase alone does not suffice: when a player returns during a turn that is being played
    // automatically, FPrompt is None and their request is refused, so it cannot collide with the
    // scheduled move.
    auto pending = FRound->pendingClaims();
    bool in_turn = FRound->phase() == Phase::Turn && FRound->turn() == seat_no && FPrompt == Prompt::Turn;
    bool in_claim = FRound->phase() == Phase::Claims && FPrompt == Prompt::Claim &&
                    std::find(pending.begin(), pending.end(), seat_no) != pending.end();
    if (!in_turn && !in_claim)
        return Refused(s, job + ": not this player's turn");
    Refusal refusal = Act(seat_no, *action);
    if (refusal == Refusal::None)
        return;
    Refused(s, job + ": " + refusalText(refusal));
    PromptAgain(seat_no);
}

void Table::OnSet_AI(Session& s, int seat_no, bool on) {
    // From here on the seat no longer counts as interactive, so later turns and claims are
    // answered without asking. Switching it off takes effect with the next prompt.
    FSeats[seat_no].ai = on;
    TRet_Set_AI ret;
    ret.AI_Flag = on;
    FContext.server.Send(s, ret);
    if (!on || !FRound || FRound->isOver())
        return;
    auto pending = FRound->pendingClaims();
    bool turn = FRound->phase() == Phase::Turn && FRound->turn() == seat_no && FPrompt == Prompt::Turn;
    bool claim =
        FPrompt == Prompt::Claim && std::find(pending.begin(), pending.end(), seat_no) != pending.end();
    if (turn || claim) {
        // Only the turn's timer belongs to this player alone. The claim timer is shared with
        // others who may still be choosing, so it keeps running until Act sees the claims
        // resolved.
        if (turn && FLimitTimer) {
            FContext.server.Cancel(FLimitTimer);
            FLimitTimer = 0;
        }
        ActAutomatically(seat_no);
    }
}

// A refused request leaves the player's prompt open: it is sent again with
// the time that is left, which also puts back what the client took for done.
void Table::PromptAgain(int seat_no) {
    if (!FSeats[seat_no].Interactive())
        return;
    if (TurnPromptOpen(seat_no))
        SendTurn(seat_no, FRound->turnOptions());
    else if (FPrompt == Prompt::Claim)
        SendMenu(seat_no);
}

// The caller must have made sure that FRound exists.
bool Table::TurnPromptOpen(int seat_no) const {
    return FPrompt == Prompt::Turn && FRound->phase() == Phase::Turn && FRound->turn() == seat_no;
}

void Table::SendTurn(int seat_no, const TurnOptions& options) {
    Session* s = FContext.server.FindSession(FSeats[seat_no].session);
    if (!s)
        return;
    TEvent_Wait_PutPa ev;
    ev.User_ary = Users();
    ev.Round = FBanker.round;
    ev.Banker_CC = FBanker.consecutive;
    ev.Chess_Idx = FRound->wall().front();
    ev.Chess_End = FRound->wall().end();
    ev.PlayerNo = seat_no;
    ev.SeaPa_ary = Codes(FRound->sea());
    ev.TimeOut = SecondsLeft();
    ev.Can_AGun = !options.concealedFours.empty();
    ev.Can_Gun = options.addedFour;
    ev.Can_GMo = options.selfDrawnWin;
    ev.Can_TenPa = !options.readyDiscards.empty();
    FContext.server.Send(*s, ev);
}

void Table::SendMenu(int seat_no) {
    Session* s = FContext.server.FindSession(FSeats[seat_no].session);
    if (!s)
        return;
    auto options = FRound->claimOptions(seat_no);
    TEvent_Menu ev;
    // OpenClaims sends the menus before it starts the timer, so the full claim time is reported
    // then. A menu sent again later shows what is left.
    ev.TimeOut = FLimitTimer ? SecondsLeft() : CeilSeconds(FContext.timing.claim);
    ev.Can_Gun = options.four;
    ev.Can_Eat = !options.runs.empty();
    ev.Can_Pon = options.triple;
    ev.Can_Hu = options.win;
    FContext.server.Send(*s, ev);
}

// Someone entering during the game sees the table as it is; a player back at
// a held seat also gets the open prompt.
void Table::Resync(Session& s, int seat_no) {
    if (!FRound || FRound->isOver())
        return;
    // TEvent_GetPa serves here as a carrier of the whole table, even when nobody has just drawn.
    TEvent_GetPa ev;
    FillTable(ev, seat_no, FRound->turn());
    FContext.server.Send(s, ev);
    if (seat_no < 0)
        return;
    LogView(seat_no, "is back");
    auto pending = FRound->pendingClaims();
    if (TurnPromptOpen(seat_no)) {
        // A limit that is already running is kept, so leaving and returning gains no extra time.
        if (!FLimitTimer)
            SetDeadline(FContext.timing.turn, [this, seat_no] { OnTurnTimeout(seat_no); });
        SendTurn(seat_no, FRound->turnOptions());
    } else if (FPrompt == Prompt::Claim &&
               std::find(pending.begin(), pending.end(), seat_no) != pending.end()) {
        if (!FLimitTimer)
            SetDeadline(FContext.timing.claim, [this] { OnClaimTimeout(); });
        SendMenu(seat_no);
    }
}

// ---------------------------------------------------------------- views

void Table::LogView(int seat_no, const char* moment) const {
    // Checked first, since building the view and its JSON is wasted work when views are not
    // logged.
    if (!FContext.log_views || !FRound)
        return;
    TEvent_GetPa view;
    FillTable(view, seat_no, FRound->turn());
    engine::Debug::Log("server: room " + std::to_string(FRoom.area_id) + "-" + std::to_string(FRoom.room_id) +
                       ": seat " + std::to_string(seat_no) + " " + moment + ", seeing " + view.To_Json());
}

std::vector<TCmd_User> Table::Users() const {
    std::vector<TCmd_User> users;
    for (const auto& m : FMembers) {
        Session* s = SessionOf(m);
        if (s)
            users.push_back(UserOf(*s));
    }
    return users;
}

// The seats as the viewer (a seat, or -1 for an onlooker) may see them: its
// own hand in full, the others face down, everything once the round over is
// announced (a win is announced first with the hands still hidden).
std::vector<TCmd_Player> Table::Players(int viewer) const {
    std::vector<TCmd_Player> players;
    players.reserve(kSeats);
    const bool over = FRound && FSettled;
    for (int i = 0; i < kSeats; ++i) {
        const Seat& seat = FSeats[i];
        TCmd_Player& p = players.emplace_back();
        p.Id = seat.uid;
        p.Chip = Saturated(seat.chips);
        p.AvatarNo = seat.Human() ? 0 : seat.avatar;
        // An absent player is shown as played automatically even without having asked for it. A
        // computer seat is told apart by its avatar, not by this flag.
        p.AI = seat.Human() && (seat.ai || !seat.Present());
        // The lists are filled with zeros up front, so they have their full length even before a
        // settlement.
        p.HuTai_ary.emplace(kScoringItems, 0);
        p.HuTai_Banker_ary.emplace(2, 0);
        auto& hand_codes = p.HandPa_ary.emplace();
        p.PaSet0_ary.emplace();
        p.PaSet1_ary.emplace();
        if (FRound) {
            const bool shown = over || i == viewer;
            const Hand& hand = FRound->hand(i);
            p.HandPa = FRound->holdsDrawnPiece(i);
            // A hidden hand keeps its true length, so the others see how many pieces it holds but
            // not which.
            if (shown)
                hand_codes.assign(hand.concealed.begin(), hand.concealed.end());
            else
                hand_codes.assign(hand.concealed.size(), kFaceDown);
            for (std::size_t k = 0; k < hand.melds.size() && k < kMeldSlots; ++k) {
                const Meld& meld = hand.melds[k];
                auto& codes = *(k == 0 ? p.PaSet0_ary : p.PaSet1_ary);
                // The others see a concealed four as three pieces face down and one face up until
                // the round is settled.
                if (meld.type == MeldType::ConcealedFour && !shown)
                    codes = {kFaceDown, kFaceDown, kFaceDown, meld.pieces[0]};
                else
                    codes.assign(meld.pieces.begin(), meld.pieces.end());
                (k == 0 ? p.PaSet0_Type : p.PaSet1_Type) = static_cast<int>(meld.type);
            }
            p.TenPa = FRound->isReady(i);
        }
        if (FSettled) {
            p.Score = Saturated(FSettled->score[i]);
            p.Winner = FSettled->winner[i];
            p.Loster = FSettled->payer[i];
            // A seat that did not win keeps the zeros from above.
            if (p.Winner)
                p.HuTai_ary->assign(FSettled->tai[i].begin(), FSettled->tai[i].end());
            p.HuTai_Banker_ary->assign(FSettled->bankerTai[i].begin(), FSettled->bankerTai[i].end());
        }
    }
    return players;
}

void Table::FillTable(TTable_Event_Cmd& ev, int viewer, int player_no) const {
    ev.Player_ary = Players(viewer);
    ev.Round = FBanker.round;
    ev.Banker_CC = FBanker.consecutive;
    // Before a round exists the wall is reported as complete, from 0 to kPieceCount.
    ev.Chess_Idx = FRound ? FRound->wall().front() : 0;
    ev.Chess_End = FRound ? FRound->wall().end() : kPieceCount;
    ev.PlayerNo = player_no;
    ev.SeaPa_ary = FRound ? Codes(FRound->sea()) : std::vector<int>();
}

template <class Event> void Table::SendTable(int player_no, const std::function<void(Event&)>& extra) {
    for (const auto& m : FMembers) {
        Session* s = SessionOf(m);
        if (!s)
            continue;
        // Built anew for each member, because each may see only their own hand. `extra` runs after
        // FillTable and can therefore add to or override the common fields.
        Event ev;
        FillTable(ev, SeatOf(m), player_no);
        if (extra)
            extra(ev);
        FContext.server.Send(*s, ev);
    }
}

// ---------------------------------------------------------------- timers

void Table::Schedule(milliseconds delay, std::function<void()> fn) {
    // One step at most is pending; scheduling another replaces it.
    if (FStepTimer)
        FContext.server.Cancel(FStepTimer);
    FStepTimer = FContext.server.After(delay, [this, fn = std::move(fn)] {
        // Cleared before the call, because fn often schedules the next step: clearing afterwards
        // would lose the new timer's id.
        FStepTimer = 0;
        fn();
    });
}

void Table::SetDeadline(milliseconds limit, std::function<void()> fn) {
    if (FLimitTimer)
        FContext.server.Cancel(FLimitTimer);
    FDeadline = std::chrono::steady_clock::now() + limit;
    // Unlike Schedule, this leaves it to the callback to clear FLimitTimer, as OnTurnTimeout and
    // OnClaimTimeout do first of all.
    FLimitTimer = FContext.server.After(limit, std::move(fn));
}

void Table::CancelTimers() {
    // Zeroing the ids makes a repeated call harmless, such as the destructor's after StopGame.
    for (auto* id : {&FStepTimer, &FLimitTimer, &FWaitTimer}) {
        if (*id)
            FContext.server.Cancel(*id);
        *id = 0;
    }
}

} // namespace server
