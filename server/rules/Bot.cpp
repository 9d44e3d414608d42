/*
 * Picks a seat's action by measuring how far its hand is from a win and comparing that distance
 * across the moves on offer. choose sends a turn to chooseTurn and an open claim to chooseClaim.
 * Both try moves on copies of the hand and measure them through distance, which takes the better
 * of the standard reading, scored by Valuer, and the four-pairs reading. unseen supplies the
 * counts with which bestDiscard breaks ties between equal distances. The round itself is only read
 * here; the result is a request.
 */
#include "server/rules/Bot.h"

#include <algorithm>
#include <unordered_map>

namespace server::rules {

namespace {

// Packs a search state into one number. Each count is a base-5 digit, so counts must stay within 0
// to 4, and the factor 3 leaves room for slots 0 to 2; a larger value would make different states
// share a memo entry.
std::uint64_t key(const Counts& c, int slots, bool pairTaken) {
    std::uint64_t k = 0;
    for (Piece p = 1; p <= kKinds; ++p) {
        k = k * 5 + static_cast<std::uint64_t>(c[p]);
    }
    return (k * 3 + static_cast<std::uint64_t>(slots)) * 2 + (pairTaken ? 1 : 0);
}

// The most a hand's pieces are worth towards a win: 2 for each meld, 1 for each
// two pieces that lack one for a meld, 1 for the pair, with at most `slots`
// melds and partial melds together.
class Valuer {
public:
    explicit Valuer(const HandAnalyzer& a) : FAnalyzer(a) {
        for (const Run& r : a.runs()) {
            for (int i = 0; i < 3; ++i) {
                for (int j = i + 1; j < 3; ++j) {
                    // The two-piece parts of each run: {1,2,3} gives {1,2}, {1,3} and {2,3}. Runs
                    // are stored in ascending order, so the lower piece comes first, as the lookup
                    // by lowest piece in value needs.
                    Pair p{r[i], r[j]};
                    if (std::find(FPartials.begin(), FPartials.end(), p) == FPartials.end()) {
                        FPartials.push_back(p);
                    }
                }
            }
        }
    }

    // Exhaustive search on the lowest piece left, with each state's best kept in FMemo. The counts
    // are changed in place but are back to their old values on return, so callers can go on using
    // them.
    int value(Counts& c, int slots, bool pairTaken) {
        Piece x = 0;
        for (Piece p = 1; p <= kKinds && x == 0; ++p) {
            if (c[p] > 0) {
                x = p;
            }
        }
        if (x == 0) {
            return 0;
        }
        const std::uint64_t k = key(c, slots, pairTaken);
        if (auto it = FMemo.find(k); it != FMemo.end()) {
            return it->second;
        }
        int best = 0;
        const auto tryGroup = [&](std::initializer_list<Piece> g, int worth, int slotsUsed, bool pair) {
            bool ok = true;
            for (Piece p : g) {
                // The decrement stands before `&& ok` so that it runs for each piece even after a
                // shortage; the loop below adds all of them back without knowing where the group
                // failed.
                ok = --c[p] >= 0 && ok;
            }
            if (ok) {
                best = std::max(best, worth + value(c, slots - slotsUsed, pair));
            }
            for (Piece p : g) {
                ++c[p];
            }
        };
        // The lowest piece is left alone, or it starts a group.
        tryGroup({x}, 0, 0, pairTaken);
        // The pair uses no slot, unlike the same two pieces taken further down as the start of a
        // triple.
        if (!pairTaken) {
            for (const Pair& p : FAnalyzer.pairs()) {
                if (p[0] == x) {
                    tryGroup({p[0], p[1]}, 1, 0, true);
                }
            }
        }
        if (slots > 0) {
            tryGroup({x, x, x}, 2, 1, pairTaken);
            for (const Run& r : FAnalyzer.runs()) {
                if (r[0] == x) {
                    tryGroup({r[0], r[1], r[2]}, 2, 1, pairTaken);
                }
            }
            tryGroup({x, x}, 1, 1, pairTaken);
            for (const Pair& p : FPartials) {
                // Two alike were tried just above, so a partial such as two equal soldiers from a
                // mixed run is skipped here.
                if (p[0] == x && p[1] != x) {
                    tryGroup({p[0], p[1]}, 1, 1, pairTaken);
                }
            }
        }
        FMemo.emplace(k, best);
        return best;
    }

private:
    const HandAnalyzer& FAnalyzer;
    std::vector<Pair> FPartials;
    std::unordered_map<std::uint64_t, int> FMemo;
};

} // namespace

int Bot::distance(const Hand& hand) const {
    const int slots = kMeldSlots - static_cast<int>(hand.melds.size());
    Counts c = countsOf(hand.concealed);
    Valuer valuer(FAnalyzer);
    // Full value is 2 for each slot plus 1 for the pair, which gives -1. With two slots open, 1 2
    // 3, 5 5 and 8 9 are worth 2 + 1 + 1 = 4, so the distance is 4 - 4 = 0: the hand waits for a
    // 10.
    const int standard = 2 * slots - valuer.value(c, slots, false);
    return hand.melds.empty() ? std::min(standard, pairsDistance(hand)) : standard;
}

int Bot::pairsDistance(const Hand& hand) const {
    Counts c = countsOf(hand.concealed);
    // Without fourAsTwoPairs, four alike count as a single pair.
    const int perCode = FAnalyzer.settings().fourAsTwoPairs ? 2 : 1;
    int pairs = 0;
    for (Piece p = 1; p <= kKinds; ++p) {
        const int n = std::min(c[p] / 2, perCode);
        pairs += n;
        c[p] -= 2 * n;
    }
    // Only generals left over from their own pairs are joined here: three red and one black give
    // one red pair and one mixed pair.
    if (FAnalyzer.settings().generalsPair && c[kRedGeneral] > 0 && c[kBlackGeneral] > 0) {
        ++pairs;
    }
    return 3 - std::min(pairs, 4);
}

// Counts the copies the seat cannot account for: its own held pieces, the sea and the declared
// melds of all seats are subtracted. What other seats hold concealed is not consulted.
Counts Bot::unseen(const Round& round, int seat) const {
    Counts seen = countsOf(round.hand(seat).concealed);
    const auto add = [&](const std::vector<Piece>& v) {
        for (Piece p : v) {
            if (isPiece(p)) {
                ++seen[p];
            }
        }
    };
    add(round.sea());
    for (int s = 0; s < kSeats; ++s) {
        for (const Meld& m : round.hand(s).melds) {
            add(m.pieces);
        }
    }
    Counts out{};
    for (Piece p = 1; p <= kKinds; ++p) {
        // A negative count would pass the zero test in acceptance and lower its sum.
        out[p] = std::max(0, kCopies - seen[p]);
    }
    return out;
}

// How many unseen pieces would bring a hand waiting for a piece nearer to a win.
int Bot::acceptance(const Hand& hand, int dist, const Counts& unseen) const {
    int n = 0;
    Hand h = hand;
    for (Piece p = 1; p <= kKinds; ++p) {
        if (unseen[p] == 0) {
            continue;
        }
        // dist must be the distance of this same hand without p. Two helpful faces with 3 and 2
        // copies unseen give 5.
        h.concealed.push_back(p);
        if (distance(h) < dist) {
            n += unseen[p];
        }
        h.concealed.pop_back();
    }
    return n;
}

// Tries each held face once. The smaller distance wins, then the larger acceptance; on a full tie
// the higher code stays, because the loop runs downwards and the comparisons are strict. An empty
// hand yields the default choice, piece 0.
Bot::DiscardChoice Bot::bestDiscard(const Hand& hand, const Counts& unseen) const {
    std::optional<DiscardChoice> best;
    for (Piece p = kKinds; p >= 1; --p) {
        if (std::find(hand.concealed.begin(), hand.concealed.end(), p) == hand.concealed.end()) {
            continue;
        }
        Hand h = hand;
        removeCopies(h.concealed, p, 1);
        DiscardChoice c{p, distance(h), 0};
        c.acceptance = acceptance(h, c.distance, unseen);
        if (!best || c.distance < best->distance ||
            (c.distance == best->distance && c.acceptance > best->acceptance)) {
            best = c;
        }
    }
    return best.value_or(DiscardChoice{});
}

std::optional<Action> Bot::choose(const Round& round, int seat) const {
    if (round.phase() == Phase::Turn && round.turn() == seat) {
        return chooseTurn(round, seat);
    }
    if (round.phase() == Phase::Claims && round.claimOptions(seat).any()) {
        return chooseClaim(round, seat);
    }
    return std::nullopt;
}

Action Bot::chooseTurn(const Round& round, int seat) const {
    const TurnOptions o = round.turnOptions();
    const Hand& hand = round.hand(seat);
    if (o.selfDrawnWin) {
        return {.kind = ActionKind::SelfDrawnWin};
    }
    // A locked hand is not weighed: it takes the first four on offer or drops its last held piece,
    // so the hand must not be empty here.
    if (o.locked) {
        if (!o.concealedFours.empty()) {
            return {.kind = ActionKind::ConcealedFour, .piece = o.concealedFours.front()};
        }
        return {.kind = ActionKind::Discard, .piece = hand.concealed.back()};
    }
    if (o.addedFour) {
        // The hand stays as it was before the draw, and the four brings a replacement.
        return {.kind = ActionKind::AddedFour};
    }
    const DiscardChoice best = bestDiscard(hand, unseen(round, seat));
    for (Piece p : o.concealedFours) {
        Hand h = hand;
        removeCopies(h.concealed, p, kCopies);
        h.melds.push_back({MeldType::ConcealedFour, {p, p, p, p}});
        // Both sides are one piece short of the winning size, so the distances compare directly:
        // from 8 held pieces a discard leaves 7 of 8, a four leaves 4 of 5. A tie goes to the
        // four.
        if (distance(h) <= best.distance) {
            return {.kind = ActionKind::ConcealedFour, .piece = p};
        }
    }
    // Being able to declare ready does not influence which piece is chosen; it is only added when
    // the chosen piece allows it.
    const bool ready =
        std::find(o.readyDiscards.begin(), o.readyDiscards.end(), best.piece) != o.readyDiscards.end();
    return {.kind = ActionKind::Discard, .piece = best.piece, .ready = ready};
}

Action Bot::chooseClaim(const Round& round, int seat) const {
    const ClaimOptions o = round.claimOptions(seat);
    if (o.win) {
        return {.kind = ActionKind::Win};
    }
    const Hand& hand = round.hand(seat);
    const Piece p = round.lastDiscard();
    const int now = distance(hand);
    const Counts seen = unseen(round, seat);

    Action choice{.kind = ActionKind::Decline};
    // The mark a claim has to beat. It falls with each accepted claim, so a later one must be
    // strictly better than the best so far.
    int bestAfter = now;
    // A claim that leaves the hand as far from a win as before is not worth
    // showing the melds; a four is, since it brings a draw.
    if (o.four) {
        Hand h = hand;
        removeCopies(h.concealed, p, 3);
        h.melds.push_back({MeldType::OpenFour, {p, p, p, p}});
        if (const int d = distance(h); d <= now) {
            choice = {.kind = ActionKind::Four};
            bestAfter = d;
        }
    }
    const auto consider = [&](ActionKind kind, MeldType type, std::vector<Piece> used, Pair run) {
        Hand h = hand;
        for (Piece u : used) {
            removeCopies(h.concealed, u, 1);
        }
        std::vector<Piece> meld = used;
        meld.push_back(p);
        std::sort(meld.begin(), meld.end());
        h.melds.push_back({type, meld});
        // After a triple or run the seat must discard, so the hand is judged by its best discard.
        // Seven held pieces become five plus a meld, then four, which is again one short of the
        // winning size.
        const int d = bestDiscard(h, seen).distance;
        if (d < bestAfter) {
            choice = {.kind = kind, .run = run};
            bestAfter = d;
        }
    };
    if (o.triple) {
        consider(ActionKind::Triple, MeldType::Triple, {p, p}, {});
    }
    // Runs come after the triple, so at equal distance the triple stays chosen, and among equal
    // runs the first one.
    for (const Pair& r : o.runs) {
        consider(ActionKind::Run, MeldType::Run, {r[0], r[1]}, r);
    }
    return choice;
}

} // namespace server::rules
