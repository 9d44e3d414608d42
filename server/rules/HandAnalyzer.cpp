/*
 * Decides whether a hand wins, in which ways, and which pieces would complete it. The constructor
 * builds the tables of allowed runs and pairs from the settings, and the searches work on counts
 * per face: they take the lowest piece left, try the groups that start with it, recurse and give
 * the pieces back. The search exists in two forms that must follow the same rules: searchStandard
 * and searchPairs collect every reading for winShapes, while hasStandard and hasPairs stop at the
 * first for the yes-or-no questions and the waits.
 */
#include "server/rules/HandAnalyzer.h"

#include <algorithm>
#include <tuple>

namespace server::rules {

namespace {

// Removes a group from the counts, or leaves them as they were and returns false. The undo loop
// includes the piece that failed, since its count was already lowered: taking three from a count
// of 2 goes 1, 0, -1 and is then raised back to 2.
template <std::size_t N> bool take(Counts& c, const std::array<Piece, N>& g) {
    for (std::size_t i = 0; i < N; ++i) {
        if (--c[g[i]] < 0) {
            for (std::size_t j = 0; j <= i; ++j) {
                ++c[g[j]];
            }
            return false;
        }
    }
    return true;
}

// Undoes a successful take. After a failed one it would add pieces that were never removed.
template <std::size_t N> void giveBack(Counts& c, const std::array<Piece, N>& g) {
    for (Piece p : g) {
        ++c[p];
    }
}

bool holdsFourAlike(const Counts& c) {
    return std::any_of(c.begin(), c.end(), [](int n) { return n == kCopies; });
}

// Returns 0 when no pieces are left, which the searches use as their end condition.
Piece lowest(const Counts& c) {
    for (Piece p = 1; p <= kKinds; ++p) {
        if (c[p] > 0) {
            return p;
        }
    }
    return 0;
}

// Shapes are kept in one order so that two searches that reach the same
// reading by different paths are recognised as one.
WinShape canonical(WinShape s) {
    // Four 1s with a 2 and a 3 can be read as the triple first and then the run, or the other way
    // round. Sorting by pieces puts 1 1 1 before 1 2 3 in both cases, so the two compare equal.
    std::sort(s.melds.begin(), s.melds.end(), [](const Meld& a, const Meld& b) {
        return std::tie(a.pieces, a.type) < std::tie(b.pieces, b.type);
    });
    std::sort(s.pairs.begin(), s.pairs.end());
    return s;
}

void addUnique(std::vector<WinShape>& out, const WinShape& s) {
    WinShape c = canonical(s);
    if (std::find(out.begin(), out.end(), c) == out.end()) {
        out.push_back(std::move(c));
    }
}

} // namespace

// Both tables list their pieces in ascending order. The searches compare only a group's first
// entry with the lowest piece left, so a group stored in another order would be missed.
HandAnalyzer::HandAnalyzer(RuleSettings settings) : FSettings(settings) {
    // One colour: 帥仕相, 俥傌炮, 將士象, 車馬包.
    for (Piece first : {1, 4, 8, 11}) {
        FRuns.push_back({first, first + 1, first + 2});
    }
    if (FSettings.mixedRuns) {
        // The same three ranks in any colours, and three soldiers that are not all alike.
        FRuns.clear();
        for (int rank : {1, 4}) {
            for (int mask = 0; mask < 8; ++mask) {
                Run r{};
                for (int i = 0; i < 3; ++i) {
                    // Each mask bit moves one rank to the other colour, 7 codes higher. Rank 1
                    // with mask 5 gives 8, 2, 10, which is sorted to 2, 8, 10.
                    r[i] = rank + i + ((mask >> i) & 1 ? 7 : 0);
                }
                std::sort(r.begin(), r.end());
                FRuns.push_back(r);
            }
        }
        FRuns.push_back({kRedSoldier, kRedSoldier, kBlackSoldier});
        FRuns.push_back({kRedSoldier, kBlackSoldier, kBlackSoldier});
    }
    for (Piece p = 1; p <= kKinds; ++p) {
        FPairs.push_back({p, p});
    }
    if (FSettings.generalsPair) {
        FPairs.push_back({kRedGeneral, kBlackGeneral});
    }
}

// The pieces may come in any order; they are sorted to match the table.
bool HandAnalyzer::isRun(Piece a, Piece b, Piece c) const {
    Run r{a, b, c};
    std::sort(r.begin(), r.end());
    return std::find(FRuns.begin(), FRuns.end(), r) != FRuns.end();
}

bool HandAnalyzer::isPair(Piece a, Piece b) const {
    Pair p{std::min(a, b), std::max(a, b)};
    return isPiece(a) && std::find(FPairs.begin(), FPairs.end(), p) != FPairs.end();
}

// The number of held pieces a complete hand needs. Each declared meld lowers it by 3, and a
// declared four counts as one meld like any other, so its extra piece does not enter the sum.
int HandAnalyzer::winningSize(const Hand& hand) {
    return 3 * (kMeldSlots - static_cast<int>(hand.melds.size())) + 2;
}

// The shapes describe the held pieces only; declared melds just reduce how many melds remain to be
// found. A hand can have standard and four-pairs readings at once, and both are returned.
std::vector<WinShape> HandAnalyzer::winShapes(const Hand& hand) const {
    std::vector<WinShape> out;
    if (!canWinWith(hand, 0)) {
        return out;
    }
    Counts c = countsOf(hand.concealed);
    WinShape cur;
    searchStandard(c, kMeldSlots - static_cast<int>(hand.melds.size()), true, cur, out);
    if (hand.melds.empty()) {
        // searchPairs would split four alike into two pairs by itself, so a setting that forbids
        // this has to be applied before the search.
        if (FSettings.fourAsTwoPairs || !holdsFourAlike(c)) {
            WinShape pairs;
            pairs.fourPairs = true;
            searchPairs(c, pairs, out);
        }
    }
    return out;
}

// Adds every way to split the counts into the needed melds and pair. cur holds the groups taken on
// the current path, and each push and take is undone after its recursion, so c and cur are
// unchanged on return.
void HandAnalyzer::searchStandard(Counts& c, int meldsNeeded, bool pairNeeded, WinShape& cur,
                                  std::vector<WinShape>& out) const {
    const Piece x = lowest(c);
    if (x == 0) {
        if (meldsNeeded == 0 && !pairNeeded) {
            addUnique(out, cur);
        }
        return;
    }
    // The lowest piece left belongs to the pair, a triple or a run that starts with it.
    if (pairNeeded) {
        for (const Pair& p : FPairs) {
            if (p[0] == x && take(c, p)) {
                cur.pairs.push_back(p);
                searchStandard(c, meldsNeeded, false, cur, out);
                cur.pairs.pop_back();
                giveBack(c, p);
            }
        }
    }
    // Pieces are left but no meld may be added, so this path fails.
    if (meldsNeeded == 0) {
        return;
    }
    const Run triple{x, x, x};
    if (take(c, triple)) {
        cur.melds.push_back({MeldType::Triple, {x, x, x}});
        searchStandard(c, meldsNeeded - 1, pairNeeded, cur, out);
        cur.melds.pop_back();
        giveBack(c, triple);
    }
    for (const Run& r : FRuns) {
        if (r[0] == x && take(c, r)) {
            cur.melds.push_back({MeldType::Run, {r.begin(), r.end()}});
            searchStandard(c, meldsNeeded - 1, pairNeeded, cur, out);
            cur.melds.pop_back();
            giveBack(c, r);
        }
    }
}

// Splits all pieces into pairs. A lowest piece without a partner ends the path without a result,
// and the total of four pairs comes from the size check made by the caller.
void HandAnalyzer::searchPairs(Counts& c, WinShape& cur, std::vector<WinShape>& out) const {
    const Piece x = lowest(c);
    if (x == 0) {
        addUnique(out, cur);
        return;
    }
    for (const Pair& p : FPairs) {
        if (p[0] == x && take(c, p)) {
            cur.pairs.push_back(p);
            searchPairs(c, cur, out);
            cur.pairs.pop_back();
            giveBack(c, p);
        }
    }
}

// Checks that the hand reaches the winning size once `added` more pieces arrive: 0 for a full
// hand, 1 for a waiting one. The searches rely on this check and do not count pieces themselves.
bool HandAnalyzer::canWinWith(const Hand& hand, int added) {
    return hand.melds.size() <= kMeldSlots &&
           static_cast<int>(hand.concealed.size()) + added == winningSize(hand) &&
           std::all_of(hand.concealed.begin(), hand.concealed.end(), isPiece);
}

// The held pieces of a hand of the winning size with `declared` melds
// declared: true when winShapes finds a reading. The counts come back as
// they were.
bool HandAnalyzer::winsWith(Counts& c, int declared) const {
    if (hasStandard(c, kMeldSlots - declared, true)) {
        return true;
    }
    // The same condition for four pairs as in winShapes; the two must change together, or
    // isWinning and winShapes would disagree.
    return declared == 0 && (FSettings.fourAsTwoPairs || !holdsFourAlike(c)) && hasPairs(c);
}

// Yes-or-no form of searchStandard. The pieces are given back before a hit is returned, so the
// counts are restored on success too; findWaits depends on that, as it reuses one set of counts
// for all candidates.
bool HandAnalyzer::hasStandard(Counts& c, int meldsNeeded, bool pairNeeded) const {
    const Piece x = lowest(c);
    if (x == 0) {
        return meldsNeeded == 0 && !pairNeeded;
    }
    if (pairNeeded) {
        for (const Pair& p : FPairs) {
            if (p[0] == x && take(c, p)) {
                const bool found = hasStandard(c, meldsNeeded, false);
                giveBack(c, p);
                if (found) {
                    return true;
                }
            }
        }
    }
    if (meldsNeeded == 0) {
        return false;
    }
    const Run triple{x, x, x};
    if (take(c, triple)) {
        const bool found = hasStandard(c, meldsNeeded - 1, pairNeeded);
        giveBack(c, triple);
        if (found) {
            return true;
        }
    }
    for (const Run& r : FRuns) {
        if (r[0] == x && take(c, r)) {
            const bool found = hasStandard(c, meldsNeeded - 1, pairNeeded);
            giveBack(c, r);
            if (found) {
                return true;
            }
        }
    }
    return false;
}

// An empty count is a success, so the size must have been checked before.
bool HandAnalyzer::hasPairs(Counts& c) const {
    const Piece x = lowest(c);
    if (x == 0) {
        return true;
    }
    for (const Pair& p : FPairs) {
        if (p[0] == x && take(c, p)) {
            const bool found = hasPairs(c);
            giveBack(c, p);
            if (found) {
                return true;
            }
        }
    }
    return false;
}

bool HandAnalyzer::isWinning(const Hand& hand) const {
    if (!canWinWith(hand, 0)) {
        return false;
    }
    Counts c = countsOf(hand.concealed);
    return winsWith(c, static_cast<int>(hand.melds.size()));
}

// The hand must be one piece short of the winning size; extra is added to the counts only and the
// hand stays untouched.
bool HandAnalyzer::isWinningWith(const Hand& hand, Piece extra) const {
    if (!isPiece(extra) || !canWinWith(hand, 1)) {
        return false;
    }
    Counts c = countsOf(hand.concealed);
    ++c[extra];
    return winsWith(c, static_cast<int>(hand.melds.size()));
}

// The waits come out in ascending order, each face once.
std::vector<Piece> HandAnalyzer::waits(const Hand& hand) const {
    std::vector<Piece> out;
    findWaits(hand, &out);
    return out;
}

bool HandAnalyzer::isReady(const Hand& hand) const {
    return findWaits(hand, nullptr);
}

// Adds every wait to `out`, or stops at the first one when `out` is null.
bool HandAnalyzer::findWaits(const Hand& hand, std::vector<Piece>* out) const {
    if (!canWinWith(hand, 1)) {
        return false;
    }
    // One count of the faces; each candidate is added and taken back in place.
    Counts c = countsOf(hand.concealed);
    // held adds the declared melds and serves only the copy limit, while c drives the search. With
    // a declared triple of 5 and 1 2 3 5 in hand, a fifth 5 would be needed for the pair, so 5 is
    // not a wait.
    Counts held = c;
    for (const Meld& m : hand.melds) {
        for (Piece p : m.pieces) {
            if (isPiece(p)) {
                ++held[p];
            }
        }
    }
    const int declared = static_cast<int>(hand.melds.size());
    bool found = false;
    for (Piece p = 1; p <= kKinds; ++p) {
        if (held[p] < kCopies) {
            ++c[p];
            const bool wins = winsWith(c, declared);
            --c[p];
            if (wins) {
                found = true;
                if (out == nullptr) {
                    return true;
                }
                out->push_back(p);
            }
        }
    }
    return found;
}

// Finds the two held pieces that complete a run with p, one entry for each distinct choice. For p
// = 2 and the run 1 2 3, the answer is {1, 3} if both are held.
std::vector<Pair> HandAnalyzer::runPartners(std::span<const Piece> held, Piece p) const {
    std::vector<Pair> out;
    const Counts c = countsOf(held);
    for (const Run& r : FRuns) {
        auto at = std::find(r.begin(), r.end(), p);
        if (at == r.end()) {
            continue;
        }
        Pair others{};
        std::size_t n = 0;
        for (auto it = r.begin(); it != r.end(); ++it) {
            // Only the first occurrence of p is left out, so a soldier run that contains p twice
            // still asks for the second one from the hand.
            if (it != at) {
                others[n++] = *it;
            }
        }
        // Counting the need covers two equal partners, which require two copies in the hand and
        // not just one.
        Counts need{};
        ++need[others[0]];
        ++need[others[1]];
        if (need[others[0]] <= c[others[0]] && need[others[1]] <= c[others[1]] &&
            std::find(out.begin(), out.end(), others) == out.end()) {
            out.push_back(others);
        }
    }
    return out;
}

} // namespace server::rules
