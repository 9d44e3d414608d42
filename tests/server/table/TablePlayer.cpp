#include "TablePlayer.h"

#include <algorithm>
#include <numeric>

namespace server::test {

namespace {

std::size_t Size(const TArray<int>& a) {
    return a ? a->size() : 0;
}

const std::vector<int>& Codes(const TArray<int>& a) {
    static const std::vector<int> none;
    return a ? *a : none;
}

} // namespace

void TablePlayer::Enter(int area, int room) {
    TReq_Enter_Room req;
    req.Area_Id = area;
    req.Room_Id = room;
    Send(req);
}

std::optional<TablePlayer::Message> TablePlayer::Next(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto got = client.Next(left);
        if (!got)
            return std::nullopt;
        if (got->Cmd_Id != TTessaro_Service_Id)
            continue;
        Message m{got->Job_Id, got->Body, TTessaro_Service_Decoders().Decode(got->Job_Id, got->Body)};
        if (!m.record) {
            Fault(m.job, "does not decode");
            continue;
        }
        log.push_back(m.job + " " + m.body);
        Check(m);
        return m;
    }
}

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
        if (m.job == "TEvent_Start_Round")
            in_round = true;
        bool over = m.job == "TEvent_RoundOver";
        CheckTable(*t, over);
        if (m.job == "TEvent_Start_Round") {
            chips_at_start.clear();
            for (const auto& p : players)
                chips_at_start.push_back(p.Chip);
        }
        if (over) {
            ++rounds_over;
            in_round = false;
            long sum = 0;
            for (std::size_t i = 0; i < players.size(); ++i) {
                sum += players[i].Score;
                if (i < chips_at_start.size() && players[i].Chip - chips_at_start[i] != players[i].Score)
                    Fault(m.job, "seat " + std::to_string(i) + " chips moved by " +
                                     std::to_string(players[i].Chip - chips_at_start[i]) + ", score " +
                                     std::to_string(players[i].Score));
            }
            if (sum != 0)
                Fault(m.job, "the scores add up to " + std::to_string(sum));
            last_round = players;
        }
        return;
    }
    if (auto* w = dynamic_cast<TEvent_Wait_Join*>(cmd)) {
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
    const std::string job = t.Job_Id;
    if (!t.Player_ary || t.Player_ary->size() != 4)
        return Fault(job, "not four seats");
    players = *t.Player_ary;
    if (t.Chess_Idx < 0 || t.Chess_Idx > t.Chess_End || t.Chess_End > 56)
        Fault(job, "wall positions " + std::to_string(t.Chess_Idx) + ".." + std::to_string(t.Chess_End));
    const int own = Seat();
    std::size_t pieces = static_cast<std::size_t>(t.Chess_End - t.Chess_Idx) + Size(t.SeaPa_ary);
    std::vector<int> seen(15, 0);
    for (int code : Codes(t.SeaPa_ary))
        code >= 1 && code <= 14 ? ++seen[code] : (Fault(job, "a bad code in the sea"), 0);
    for (int i = 0; i < 4; ++i) {
        const auto& p = players[i];
        const std::string who = "seat " + std::to_string(i) + " ";
        if (Size(p.HuTai_ary) != 20 || Size(p.HuTai_Banker_ary) != 2)
            Fault(job, who + "scoring arrays of the wrong size");
        const auto& hand = Codes(p.HandPa_ary);
        int melds = (p.PaSet0_Type != 0) + (p.PaSet1_Type != 0);
        std::size_t want = 7 - 3 * melds;
        if (hand.size() > 8 || (!p.HandPa && hand.size() > 7))
            Fault(job, who + "holds " + std::to_string(hand.size()) + " pieces");
        if (hand.size() != want && hand.size() != want + 1)
            Fault(job, who + "holds " + std::to_string(hand.size()) + " pieces with " +
                           std::to_string(melds) + " melds");
        const bool visible = over || i == own;
        for (int code : hand) {
            if (visible ? (code < 1 || code > 14) : code != -1)
                Fault(job, who + (visible ? "shows a bad code" : "shows a hidden piece"));
            if (code >= 1 && code <= 14)
                ++seen[code];
        }
        pieces += hand.size();
        for (auto [type, ary] :
             {std::pair{p.PaSet0_Type, &p.PaSet0_ary}, std::pair{p.PaSet1_Type, &p.PaSet1_ary}}) {
            const auto& codes = Codes(*ary);
            if (type == 0) {
                if (!codes.empty())
                    Fault(job, who + "has codes in an empty meld");
                continue;
            }
            if (codes.size() != (type >= 3 ? 4u : 3u))
                Fault(job, who + "has a meld of " + std::to_string(codes.size()));
            bool hidden_four = type == 4 && !visible;
            for (std::size_t k = 0; k < codes.size(); ++k) {
                bool should_hide = hidden_four && k < 3;
                if (should_hide ? codes[k] != -1 : (codes[k] < 1 || codes[k] > 14))
                    Fault(job, who + "shows a meld wrongly");
                if (codes[k] >= 1 && codes[k] <= 14)
                    ++seen[codes[k]];
            }
            pieces += codes.size();
        }
    }
    if (in_round && pieces != 56)
        Fault(job, std::to_string(pieces) + " pieces on the table");
    for (int code = 1; code <= 14; ++code)
        if (seen[code] > 4)
            Fault(job, std::to_string(seen[code]) + " copies of " + std::to_string(code));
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
    constexpr std::chrono::milliseconds kSlice{5};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        for (TablePlayer* p : players) {
            auto m = p->Next(kSlice);
            if (!m)
                continue;
            if (p == &target && m->job == job)
                return m;
            if (p->answer)
                p->Answer(*m);
        }
    }
    return std::nullopt;
}

} // namespace server::test
