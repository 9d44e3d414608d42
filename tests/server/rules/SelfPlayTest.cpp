/*
 * Lets four computer players play whole games through the rules and watches for anything that
 * breaks. Each round goes from draw to request to claims until it is over, then it is settled and
 * the result decides the next banker. Problems are not asserted on the spot but written to the
 * record's fault, which stops the loops and is checked by the test. The seed decides the shuffles,
 * so a game that fails can be played again from the seed in the message.
 */
#include "server/rules/Bot.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

using namespace server::rules;

namespace {

struct GameRecord {
    std::string trace; // every draw and request, in order
    std::array<std::int64_t, kSeats> chips{};
    int rounds = 0;
    int drawnRounds = 0;
    int selfDrawnWins = 0;
    int discardWins = 0;
    int melds = 0;
    int readyDeclared = 0;
    // Empty as long as nothing has gone wrong. The loops of a game test it before each step and
    // each round.
    std::string fault;
};

void request(Round& r, const Bot& bot, int seat, GameRecord& g) {
    const std::optional<Action> a = bot.choose(r, seat);
    if (!a) {
        g.fault = "the bot had nothing to do for seat " + std::to_string(seat);
        return;
    }
    // Written before the request is applied, so the trace of a failed game ends with the refused
    // one. Seat 2 asking for kind 3 with piece 7 and declaring ready would give "2:3/7r ".
    g.trace += std::to_string(seat) + ":" + std::to_string(static_cast<int>(a->kind)) + "/" +
               std::to_string(a->piece) + (a->ready ? "r " : " ");
    if (const Refusal refused = r.apply(seat, *a); refused != Refusal::None) {
        g.fault = std::string("a bot request was refused: ") + refusalText(refused);
    }
    g.readyDeclared += a->ready ? 1 : 0;
}

// Four computer players play one game: four banker rounds, the banker staying
// after its win or a drawn round.
GameRecord playGame(std::uint64_t seed, RuleSettings settings = {}) {
    const HandAnalyzer analyzer(settings);
    const Bot bot(analyzer);
    // One generator serves all rounds of the game, so every round gets a new shuffle and the seed
    // still fixes them all.
    Random random(seed);
    BankerState banker;
    GameRecord g;
    while (!banker.gameOver() && g.rounds < 100 && g.fault.empty()) {
        Round r(analyzer, banker.banker(), random);
        ++g.rounds;
        for (int step = 0; step < 1000 && !r.isOver() && g.fault.empty(); ++step) {
            if (r.phase() == Phase::Draw) {
                const auto d = r.draw();
                // A draw that yields no piece is traced as "d-" and is no fault in itself.
                g.trace += d ? "d" + std::to_string(d->piece) + " " : "d- ";
            } else if (r.phase() == Phase::Turn) {
                request(r, bot, r.turn(), g);
            } else {
                // All seats with an open claim answer within one step, and the invariants are
                // checked once they have.
                for (int seat : r.pendingClaims()) {
                    request(r, bot, seat, g);
                }
            }
            if (const std::string broken = r.checkInvariants(); !broken.empty()) {
                g.fault = broken;
            }
        }
        if (!r.isOver()) {
            // Keeps a fault that stopped the round early, as it says more than the bare fact that
            // the round did not end.
            g.fault = g.fault.empty() ? "the round did not end" : g.fault;
            break;
        }
        for (int s = 0; s < kSeats; ++s) {
            g.melds += static_cast<int>(r.hand(s).melds.size());
        }
        // Has to come before the banker moves on, because the payments depend on how often the
        // banker has stayed up to this round.
        const Settlement st = r.settle(banker.consecutive, 100);
        // The 64-bit start value makes the whole sum run in 64 bits.
        if (std::accumulate(st.score.begin(), st.score.end(), std::int64_t{0}) != 0) {
            g.fault = "the payments of a round do not add up to zero";
        }
        for (int s = 0; s < kSeats; ++s) {
            g.chips[s] += st.score[s];
        }
        g.drawnRounds += r.isDrawnRound() ? 1 : 0;
        // Counts wins, not rounds: when several winners are allowed, one discard can add two.
        for (const Win& w : r.wins()) {
            (w.selfDrawn() ? g.selfDrawnWins : g.discardWins) += 1;
        }
        banker = banker.next(r.bankerWon(), r.isDrawnRound());
    }
    // Reached without a fault when the limit of 100 rounds ended the loop before the banker rounds
    // were through.
    if (!banker.gameOver() && g.fault.empty()) {
        g.fault = "the game did not end";
    }
    return g;
}

} // namespace

TEST(SelfPlay, FourComputerPlayersPlaySeededGamesToTheEnd) {
    GameRecord total;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const GameRecord g = playGame(seed);
        // Checked first, because the chips and counts of a game that was cut short mean nothing.
        ASSERT_EQ(g.fault, "") << "seed " << seed;
        EXPECT_EQ(std::accumulate(g.chips.begin(), g.chips.end(), std::int64_t{0}), 0) << "seed " << seed;
        total.rounds += g.rounds;
        total.drawnRounds += g.drawnRounds;
        total.selfDrawnWins += g.selfDrawnWins;
        total.discardWins += g.discardWins;
        total.melds += g.melds;
        total.readyDeclared += g.readyDeclared;
    }
    // A game worth watching: the players make melds, declare ready and win
    // both ways, and most rounds have a winner.
    EXPECT_GT(total.selfDrawnWins, 0);
    EXPECT_GT(total.discardWins, 0);
    EXPECT_GT(total.melds, 0);
    EXPECT_GT(total.readyDeclared, 0);
    EXPECT_GT(total.selfDrawnWins + total.discardWins, total.drawnRounds);
    std::cout << total.rounds << " rounds: " << total.selfDrawnWins << " self-drawn, " << total.discardWins
              << " on a discard, " << total.drawnRounds << " drawn; " << total.melds << " melds, "
              << total.readyDeclared << " ready declarations\n";
}

TEST(SelfPlay, EveryHouseRuleTurnedTheOtherWay) {
    RuleSettings flipped;
    flipped.mixedRuns = true;
    flipped.generalsPair = false;
    flipped.fourAsTwoPairs = true;
    flipped.severalWinners = true;
    flipped.dragonAddsOneColour = true;
    // Only faults and the zero sum are checked here, since the flipped rules change how often
    // hands are won or drawn.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const GameRecord g = playGame(seed, flipped);
        ASSERT_EQ(g.fault, "") << "seed " << seed;
        EXPECT_EQ(std::accumulate(g.chips.begin(), g.chips.end(), std::int64_t{0}), 0) << "seed " << seed;
    }
}

TEST(SelfPlay, TheSameSeedGivesTheSameGame) {
    const GameRecord a = playGame(2024);
    const GameRecord b = playGame(2024);
    const GameRecord c = playGame(2025);
    ASSERT_EQ(a.fault, "");
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.chips, b.chips);
    // Another seed must lead to another game. Otherwise the equal traces above would also pass if
    // the seed were ignored.
    EXPECT_NE(a.trace, c.trace);
}
