#pragma once

#include "server/rules/Meld.h"
#include "server/rules/Piece.h"
#include "server/rules/RuleSettings.h"

#include <array>
#include <span>
#include <vector>

namespace server::rules {

using Run = std::array<Piece, 3>;
using Pair = std::array<Piece, 2>;

// One way to read a winning hand: the melds found among the held pieces and
// the pair (two melds and a pair), or four pairs.
struct WinShape {
    bool fourPairs = false;
    std::vector<Meld> melds;
    std::vector<Pair> pairs;
    bool operator==(const WinShape&) const = default;
};

// Melds, pairs, winning and ready hands under the table's house rules.
class HandAnalyzer {
public:
    explicit HandAnalyzer(RuleSettings settings = {});

    const RuleSettings& settings() const { return FSettings; }

    bool isRun(Piece a, Piece b, Piece c) const;
    bool isTriple(Piece a, Piece b, Piece c) const { return isPiece(a) && a == b && b == c; }
    bool isPair(Piece a, Piece b) const;
    // Every run there is, each sorted by code.
    const std::vector<Run>& runs() const { return FRuns; }
    const std::vector<Pair>& pairs() const { return FPairs; }

    // The held pieces a winning hand needs: 8, less 3 per declared meld.
    static int winningSize(const Hand& hand);

    // Every reading of the hand as a win; empty when it is not one. The hand
    // holds the winning piece.
    std::vector<WinShape> winShapes(const Hand& hand) const;
    bool isWinning(const Hand& hand) const;
    bool isWinningWith(const Hand& hand, Piece extra) const;

    // The pieces that would complete a hand one piece short of a win. A code
    // whose four copies the hand holds already is no wait.
    std::vector<Piece> waits(const Hand& hand) const;
    bool isReady(const Hand& hand) const;

    // The pairs of held pieces that make a run with p.
    std::vector<Pair> runPartners(std::span<const Piece> held, Piece p) const;

private:
    void searchStandard(Counts& c, int meldsNeeded, bool pairNeeded, WinShape& cur,
                        std::vector<WinShape>& out) const;
    void searchPairs(Counts& c, WinShape& cur, std::vector<WinShape>& out) const;
    // The same searches as above that stop at the first reading and build none.
    bool winsWith(Counts& c, int declared) const;
    bool findWaits(const Hand& hand, std::vector<Piece>* out) const;
    bool hasStandard(Counts& c, int meldsNeeded, bool pairNeeded) const;
    bool hasPairs(Counts& c) const;
    // The checks of winShapes on everything but the counts: the size the
    // hand would have with `added` more pieces, and that every piece is one.
    static bool canWinWith(const Hand& hand, int added);

    RuleSettings FSettings;
    std::vector<Run> FRuns;
    std::vector<Pair> FPairs;
};

} // namespace server::rules
