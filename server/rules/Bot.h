#pragma once

#include "server/rules/HandAnalyzer.h"
#include "server/rules/Round.h"

#include <optional>
#include <utility>

namespace server::rules {

// The computer player: keeps the pieces that form runs, triples and pairs,
// discards the least useful one, always takes a win, claims a triple or run
// only when that brings the win nearer, and declares ready when it can. It
// uses no randomness, so a seeded game plays the same way every time.
class Bot {
public:
    explicit Bot(HandAnalyzer analyzer) : FAnalyzer(std::move(analyzer)) {}

    // The bot's request for the seat, or none when the seat has nothing to do.
    std::optional<Action> choose(const Round& round, int seat) const;

    // How far the hand is from a win: -1 a winning hand, 0 a ready one, and
    // one more for each piece still to exchange.
    int distance(const Hand& hand) const;

private:
    struct DiscardChoice {
        Piece piece = 0;
        int distance = 0;
        int acceptance = 0;
    };

    Action chooseTurn(const Round& round, int seat) const;
    Action chooseClaim(const Round& round, int seat) const;
    DiscardChoice bestDiscard(const Hand& hand, const Counts& unseen) const;
    int acceptance(const Hand& hand, int dist, const Counts& unseen) const;
    Counts unseen(const Round& round, int seat) const;
    int standardDistance(Counts& c, int meldsLeft, bool pairTaken, int partials) const;
    int pairsDistance(const Hand& hand) const;

    HandAnalyzer FAnalyzer;
};

} // namespace server::rules
