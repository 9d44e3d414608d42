/*
 * Plays one client's side of a table for the tests: it reads messages off the connection, decodes
 * and checks them, and can send simple answers. Next is the funnel: PlayUntil and PlayTogether
 * read through it, so a table message is logged and checked before a caller sees it. Checking also
 * stores the newest seat list in `players`, which Seat and Answer then read, so an answer rests on
 * the last list received. Broken rules pile up in `faults` without stopping play, and a test looks
 * at them when it is done.
 */
#include "TablePlayer.h"

#include "TableInvariants.h"

namespace server::test {

void TablePlayer::Enter(int area, int room) {
    TReq_Enter_Room req;
    req.Area_Id = area;
    req.Room_Id = room;
    Send(req);
}

// One deadline covers the whole call, so skipped messages use up the same timeout instead of
// restarting it.
std::optional<TablePlayer::Message> TablePlayer::Next(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // The cast cuts off fractions, so less than a full millisecond left counts as run out.
        if (left.count() <= 0)
            return std::nullopt;
        auto got = client.Next(left);
        if (!got)
            return std::nullopt;
        if (got->Cmd_Id != TTessaro_Service_Id)
            continue;
        Message m{got->Job_Id, got->Body, TTessaro_Service_Decoders().Decode(got->Job_Id, got->Body)};
        // An undecodable message leaves a fault but no log entry, and reading goes on.
        if (!m.record) {
            Fault(m.job, "does not decode");
            continue;
        }
        log.push_back(m.job + " " + m.body);
        Check(m);
        return m;
    }
}

// Gives -1 for an onlooker and also before the first seat list has arrived.
int TablePlayer::Seat() const {
    for (std::size_t i = 0; i < players.size(); ++i)
        if (players[i].Id == uid)
            return static_cast<int>(i);
    return -1;
}

void TablePlayer::Fault(const std::string& job, const std::string& what) {
    faults.push_back(job + ": " + what);
}

void TablePlayer::Check(const Message& m) {
    auto* cmd = m.record.get();
    if (auto* t = dynamic_cast<TTable_Event_Cmd*>(cmd)) {
        bool over = m.job == "TEvent_RoundOver";
        // Must come first: it replaces `players`, from which the chips and the round-over check
        // below are taken.
        CheckTable(*t, over);
        // These chips are the base for the settlement check: a seat that starts with 101 and
        // scores -101 must show 0 at round over.
        if (m.job == "TEvent_Start_Round") {
            chips_at_start.clear();
            for (const auto& p : players)
                chips_at_start.push_back(p.Chip);
        }
        if (over) {
            ++rounds_over;
            for (const auto& fault : TableInvariants::RoundOverFaults(players, chips_at_start))
                Fault(m.job, fault);
            // A copy, because later messages overwrite `players`.
            last_round = players;
        }
        return;
    }
    if (m.job == "TRet_Enter_Room") {
        // Entering mid-round: the chips that round began with are not known.
        chips_at_start.clear();
        return;
    }
    if (auto* w = dynamic_cast<TEvent_Wait_Join*>(cmd)) {
        // A faulty list is reported and the previous seats stay in place.
        if (!w->Player_ary || w->Player_ary->size() != 4)
            Fault(m.job, "not four seats");
        else
            players = *w->Player_ary;
        if (w->TimeOut > w->TimeOut_Max || w->TimeOut < 0)
            Fault(m.job, "TimeOut " + std::to_string(w->TimeOut) + " of " + std::to_string(w->TimeOut_Max));
        return;
    }
    if (auto* s = dynamic_cast<TEvent_Start_Game*>(cmd)) {
        if (!s->Player_ary || s->Player_ary->size() != 4)
            Fault(m.job, "not four seats");
        else
            players = *s->Player_ary;
        // Id 0 must go with an avatar from 1 to 5: Id 0 with avatar 3 passes, while Id 0 with
        // avatar 0 or a nonzero Id with avatar 3 is a fault.
        for (const auto& p : players)
            if ((p.Id == 0) != (p.AvatarNo >= 1 && p.AvatarNo <= 5))
                Fault(m.job, "a computer seat without an avatar, or a person with one");
        return;
    }
    if (auto* w = dynamic_cast<TEvent_Wait_PutPa*>(cmd)) {
        if (w->PlayerNo != Seat())
            Fault(m.job, "sent to a player whose turn it is not");
        if (w->Chess_Idx > w->Chess_End)
            Fault(m.job, "Chess_Idx after Chess_End");
    }
}

void TablePlayer::CheckTable(const TTable_Event_Cmd& t, bool over) {
    if (!t.Player_ary || t.Player_ary->size() != 4)
        return Fault(t.Job_Id, "not four seats");
    players = *t.Player_ary;
    // Seat() is looked up after the new list is stored, so the own hand is judged by the current
    // seating.
    for (const auto& fault :
         TableInvariants::Faults(players, t.Chess_Idx, t.Chess_End, t.SeaPa_ary, Seat(), over))
        Fault(t.Job_Id, fault);
}

bool TablePlayer::Answer(const Message& m) {
    if (m.job == "TEvent_Wait_PutPa") {
        auto& w = static_cast<TEvent_Wait_PutPa&>(*m.record);
        if (w.Can_GMo) {
            Send(TReq_GMo());
            return true;
        }
        int own = Seat();
        if (own < 0 || !players[own].HandPa_ary || players[own].HandPa_ary->empty())
            return false;
        TReq_PutPa req;
        // The drawn piece stands last in the hand.
        req.PutPa = players[own].HandPa_ary->back();
        Send(req);
        return true;
    }
    if (m.job == "TEvent_Menu") {
        auto& menu = static_cast<TEvent_Menu&>(*m.record);
        if (menu.Can_Hu)
            Send(TReq_Hu());
        else
            Send(TReq_Cancel());
        return true;
    }
    return false;
}

std::optional<TablePlayer::Message> TablePlayer::PlayUntil(const std::string& job,
                                                           std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto m = Next(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!m)
            return std::nullopt;
        // The awaited message is returned unanswered, so a turn or claim offer is left open for
        // the caller.
        if (m->job == job)
            return m;
        if (answer)
            Answer(*m);
    }
    return std::nullopt;
}

std::optional<TablePlayer::Message> PlayTogether(const std::vector<TablePlayer*>& players,
                                                 TablePlayer& target, const std::string& job,
                                                 std::chrono::milliseconds timeout) {
    // The players share one thread, so each gets a short wait in turn; a long one would hold up
    // the answers of the others.
    constexpr std::chrono::milliseconds kSlice{5};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        for (TablePlayer* p : players) {
            auto m = p->Next(kSlice);
            if (!m)
                continue;
            // The same job reaching another player does not end the loop; it is handled like any
            // other message.
            if (p == &target && m->job == job)
                return m;
            if (p->answer)
                p->Answer(*m);
        }
    }
    return std::nullopt;
}

} // namespace server::test
