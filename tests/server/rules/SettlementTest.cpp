/*
 * Checks how the wins of a round turn into chips and how the banker moves on. A table of cases
 * runs wins through Settlement::of and compares scores, banker items and payments with literal
 * figures, while separate tests cover a round without a winner and amounts beyond 32 bits. The
 * BankerState cases step its two counters and test when the game is over.
 */
#include "server/rules/Settlement.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace server::rules;

namespace {

TaiArray taiOf(std::initializer_list<std::pair<int, int>> items) {
    TaiArray t{};
    for (auto [j, v] : items) {
        t[j] = v;
    }
    return t;
}

std::int64_t sum(const Settlement& s) {
    // The 64-bit start value sets the type of the running total; a plain 0 would narrow it to int
    // at every step.
    return std::accumulate(s.score.begin(), s.score.end(), std::int64_t{0});
}

} // namespace

TEST(Settlement, PaymentsByWhoWonAndWhoIsBanker) {
    // 2 台 of items in every case; the banker figures add 1 + 2N.
    const TaiArray two = taiOf({{item::kAllTriples, 2}});
    // A Win names the winning seat, then the discarder who pays alone, or -1 for a self-drawn win
    // that the other three pay.
    struct Case {
        const char* name;
        std::vector<Win> wins;
        int banker;
        int consecutive;
        std::array<std::int64_t, kSeats> score;
        std::array<std::array<int, 2>, kSeats> bankerTai;
    };
    // A payer owes 100 x (1 + items), plus 1 + 2N in the items when the banker is on either side.
    // In the second case N is 2, so seat 0 owes 100 x (1 + 2 + 1 + 4) = 800.
    const Case cases[] = {
        {"discard, banker not involved", {{1, 2, two}}, 0, 3, {0, 300, -300, 0}, {}},
        {"discard, banker pays", {{1, 0, two}}, 0, 2, {-800, 800, 0, 0}, {{{1, 4}, {0, 0}, {0, 0}, {0, 0}}}},
        {"discard, banker wins", {{0, 3, two}}, 0, 0, {400, 0, 0, -400}, {{{1, 0}, {0, 0}, {0, 0}, {0, 0}}}},
        {"self-drawn by a player, banker pays more",
         {{2, -1, two}},
         1,
         1,
         {-300, -600, 1200, -300},
         {{{0, 0}, {1, 2}, {0, 0}, {0, 0}}}},
        {"self-drawn by the banker",
         {{3, -1, two}},
         3,
         0,
         {-400, -400, -400, 1200},
         {{{0, 0}, {0, 0}, {0, 0}, {1, 0}}}},
        {"two winners on one discard",
         {{1, 0, two}, {3, 0, taiOf({{item::kConcealed, 1}})}},
         2,
         0,
         {-500, 300, 0, 200},
         {}},
    };
    for (const Case& c : cases) {
        const Settlement s = Settlement::of(c.wins, c.banker, c.consecutive, 100);
        EXPECT_EQ(s.score, c.score) << c.name;
        EXPECT_EQ(s.bankerTai, c.bankerTai) << c.name;
        EXPECT_EQ(sum(s), 0) << c.name;
        std::int64_t paid = 0;
        for (const Payment& p : s.payments) {
            EXPECT_TRUE(s.payer[p.from] && s.winner[p.to]) << c.name;
            paid += p.amount;
        }
        // No winner here also pays, so a winner's score is exactly what it received.
        for (const Win& w : c.wins) {
            paid -= s.score[w.seat];
        }
        EXPECT_EQ(paid, 0) << c.name << ": the winners receive what the payments carry";
    }
}

TEST(Settlement, NoWinnerNoPayment) {
    const Settlement s = Settlement::of({}, 0, 5, 1000);
    EXPECT_TRUE(s.payments.empty());
    EXPECT_EQ(s.score, (std::array<std::int64_t, kSeats>{}));
    EXPECT_EQ(s.bankerTai[0], (std::array<int, 2>{0, 0}));
}

TEST(Settlement, LargeBetsDoNotOverflowTheScore) {
    const TaiArray big = taiOf({{item::kHeavenlyWin, 8}, {item::kTwinRuns, 4}});
    const Settlement s = Settlement::of(std::vector<Win>{{0, -1, big}}, 0, 100, 10'000'000);
    // Each payer owes 214 x 10,000,000 = 2,140,000,000, which still fits a signed 32-bit integer;
    // the winner's total of 6,420,000,000 does not.
    EXPECT_EQ(s.score[0], 3 * 10'000'000LL * (1 + 12 + 1 + 200));
    EXPECT_EQ(sum(s), 0);
}

TEST(BankerState, TheBankerStaysAfterItsWinOrADrawnRound) {
    struct Case {
        BankerState before;
        bool bankerWon;
        bool drawn;
        BankerState after;
    };
    const Case cases[] = {
        {{0, 0}, true, false, {0, 1}},
        {{1, 2}, false, true, {1, 3}},
        {{1, 2}, false, false, {2, 0}},
        {{3, 0}, false, false, {4, 0}},
    };
    for (const Case& c : cases) {
        const BankerState n = c.before.next(c.bankerWon, c.drawn);
        EXPECT_EQ(n.round, c.after.round);
        EXPECT_EQ(n.consecutive, c.after.consecutive);
    }
    // Round 5 comes back to seat 1. The game ends by the round reaching 4, however high
    // consecutive has climbed.
    EXPECT_EQ((BankerState{5, 0}.banker()), 1);
    EXPECT_FALSE((BankerState{3, 7}.gameOver()));
    EXPECT_TRUE((BankerState{4, 0}.gameOver()));
}
