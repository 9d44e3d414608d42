/*
 * Tests a client's view of the table against rules that hold whatever was played, and returns each
 * broken rule as text. Faults looks at one moment: wall, sea, hands and melds must add up to the
 * full set, and hidden pieces must stay hidden from the viewer. RoundOverFaults looks at a settled
 * round, where scores, chips and winner marks must agree. Neither keeps state between calls, so
 * the caller supplies the viewer's seat and the chips from the start of the round.
 */
#include "TableInvariants.h"

#include <algorithm>

namespace server::test {

namespace {

constexpr int kFaceDown = -1;

bool IsFace(int code) {
    return code >= 1 && code <= 14;
}

std::string Seat(std::size_t i) {
    return "seat " + std::to_string(i) + " ";
}

} // namespace

const std::vector<int>& TableInvariants::Codes(const TArray<int>& codes) {
    // Static, so the returned reference stays valid; an absent array reads as an empty one.
    static const std::vector<int> none;
    return codes ? *codes : none;
}

std::vector<std::string> TableInvariants::Faults(const std::vector<TCmd_Player>& players, int chess_idx,
                                                 int chess_end, const TArray<int>& sea_codes, int own,
                                                 bool shown) {
    const std::vector<int>& sea = Codes(sea_codes);
    std::vector<std::string> faults;
    // Returns at once, since the piece total below means nothing without all four hands.
    if (players.size() != 4)
        return {"not four seats"};
    if (chess_idx < 0 || chess_idx > chess_end || chess_end > kPieces)
        faults.push_back("wall positions " + std::to_string(chess_idx) + ".." + std::to_string(chess_end));
    // Clamped at 0 so that crossed wall positions, reported above, do not wrap to a huge unsigned
    // number.
    std::size_t pieces = static_cast<std::size_t>(std::max(0, chess_end - chess_idx)) + sea.size();
    // Indexed by code 1 to 14; slot 0 stays unused.
    std::vector<int> seen(15, 0);
    const auto count = [&](int code) {
        if (IsFace(code))
            ++seen[code];
    };
    for (int code : sea) {
        if (!IsFace(code))
            faults.push_back("a bad code in the sea");
        count(code);
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto& p = players[i];
        if (Codes(p.HuTai_ary).size() != 20 || Codes(p.HuTai_Banker_ary).size() != 2)
            faults.push_back(Seat(i) + "scoring arrays of the wrong size");
        const auto& hand = Codes(p.HandPa_ary);
        const std::size_t melds = (p.PaSet0_Type != 0) + (p.PaSet1_Type != 0);
        // Each meld takes three pieces out of the hand: 7, 4 or 1 remain while waiting, and one
        // more after a draw. A four-piece meld also counts as three here, as its fourth piece is
        // an extra one.
        const std::size_t waiting = 7 - 3 * melds;
        // The larger size is accepted without a drawn piece in HandPa, but a drawn piece demands
        // it.
        if (hand.size() < waiting || hand.size() > waiting + 1 || (p.HandPa && hand.size() != waiting + 1))
            faults.push_back(Seat(i) + "holds " + std::to_string(hand.size()) + " pieces with " +
                             std::to_string(melds) + " melds" + (p.HandPa ? " and a drawn one" : ""));
        const bool visible = shown || static_cast<int>(i) == own;
        for (int code : hand) {
            // A hidden hand must consist of face-down codes only, so a real code leaking to
            // another player is a fault too.
            if (visible ? !IsFace(code) : code != kFaceDown)
                faults.push_back(Seat(i) + (visible ? "shows a bad code" : "shows a hidden piece"));
            count(code);
        }
        pieces += hand.size();
        // Pairs each type with a pointer to its codes, which avoids copying the arrays.
        for (auto [type, ary] :
             {std::pair{p.PaSet0_Type, &p.PaSet0_ary}, std::pair{p.PaSet1_Type, &p.PaSet1_ary}}) {
            const auto& codes = Codes(*ary);
            if (type == 0) {
                if (!codes.empty())
                    faults.push_back(Seat(i) + "has codes in an empty meld");
                continue;
            }
            // Types 1 and 2 have three codes, types 3 and 4 have four.
            if (type < 0 || type > 4 || codes.size() != (type >= 3 ? 4u : 3u))
                faults.push_back(Seat(i) + "has a meld of type " + std::to_string(type) + " with " +
                                 std::to_string(codes.size()) + " codes");
            const bool hidden_four = type == 4 && !visible;
            for (std::size_t k = 0; k < codes.size(); ++k) {
                // A type 4 meld of another player shows only its last code, as in -1, -1, -1, 9;
                // every other meld is fully open.
                if (hidden_four && k < 3 ? codes[k] != kFaceDown : !IsFace(codes[k]))
                    faults.push_back(Seat(i) + "shows a meld wrongly");
                count(codes[k]);
            }
            pieces += codes.size();
        }
    }
    // Face-down pieces count here as well. Right after the deal, 28 pieces in the hands make up
    // for the 28 gone from the wall.
    if (pieces != kPieces)
        faults.push_back(std::to_string(pieces) + " pieces on the table");
    // Only an upper limit can be tested, because face-down pieces and those in the wall are not in
    // seen.
    for (int code = 1; code <= 14; ++code)
        if (seen[code] > 4)
            faults.push_back(std::to_string(seen[code]) + " copies of " + std::to_string(code));
    return faults;
}

std::vector<std::string> TableInvariants::RoundOverFaults(const std::vector<TCmd_Player>& players,
                                                          const std::vector<int>& chips_at_start) {
    std::vector<std::string> faults;
    long sum = 0;
    bool anyone_won = false;
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto& p = players[i];
        sum += p.Score;
        anyone_won = anyone_won || p.Winner;
        // Seats without a known starting figure are skipped. A seat that went from 1000 to 700
        // chips must have a score of -300.
        if (i < chips_at_start.size() && p.Chip - chips_at_start[i] != p.Score)
            faults.push_back(Seat(i) + "chips moved by " + std::to_string(p.Chip - chips_at_start[i]) +
                             ", score " + std::to_string(p.Score));
        // A score of 0 is accepted for a winner or a payer, but no seat may be both.
        if ((p.Winner && p.Score < 0) || (p.Loster && p.Score > 0) || (p.Winner && p.Loster))
            faults.push_back(Seat(i) + "scores " + std::to_string(p.Score) + " as winner " +
                             std::to_string(p.Winner) + ", payer " + std::to_string(p.Loster));
        const auto& tai = Codes(p.HuTai_ary);
        if (!p.Winner && std::any_of(tai.begin(), tai.end(), [](int v) { return v != 0; }))
            faults.push_back(Seat(i) + "scores items without a win");
    }
    if (sum != 0)
        faults.push_back("the scores add up to " + std::to_string(sum));
    // Needed besides the sum: scores of 300 and -300 cancel out, yet are wrong when nobody won.
    if (!anyone_won &&
        std::any_of(players.begin(), players.end(), [](const TCmd_Player& p) { return p.Score; }))
        faults.push_back("chips moved in a drawn round");
    return faults;
}

} // namespace server::test
