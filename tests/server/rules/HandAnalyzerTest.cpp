/*
 * Pins down what counts as a run, a pair, a win, a wait and a partner for a claim, first with
 * tables of known hands, then with random ones. Rule variants are RuleSettings handed to the
 * analyzer's constructor, so one hand can be judged under several rule sets. In the random test
 * winShapes, which lists the readings of a hand, is the yardstick for isWinning, isWinningWith,
 * waits and isReady; a fault in winShapes itself has to show up in the fixed cases. The last test
 * feeds in hands of the wrong size or with codes out of range.
 */
#include "server/rules/HandAnalyzer.h"

#include "server/rules/Notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace server::rules;
using rules_test::F;
using rules_test::faces;
using rules_test::meld;
using rules_test::P;

namespace {

// Lets colours mix within a run: 帥士相 counts, and so does a run of soldiers such as 兵兵卒.
RuleSettings mixed() {
    RuleSettings s;
    s.mixedRuns = true;
    return s;
}

RuleSettings noGeneralsPair() {
    RuleSettings s;
    s.generalsPair = false;
    return s;
}

// Off by default; when on, 兵兵兵兵 may fill two of the four pairs.
RuleSettings fourAsTwoPairs() {
    RuleSettings s;
    s.fourAsTwoPairs = true;
    return s;
}

} // namespace

TEST(HandAnalyzer, RunsAreTheFourOneColourSequencesUnlessMixedRunsAreOn) {
    struct Case {
        const char* pieces;
        bool byDefault;
        bool withMixed;
    };
    // 相帥仕 shows that the order of the pieces does not matter, and 兵兵兵 is no run even with mixed
    // runs on.
    const Case cases[] = {
        {"帥仕相", true, true},   {"俥傌炮", true, true},   {"將士象", true, true},
        {"車馬包", true, true},   {"相帥仕", true, true},   {"帥士相", false, true},
        {"車傌包", false, true},  {"兵兵卒", false, true},  {"兵卒卒", false, true},
        {"兵兵兵", false, false}, {"仕相俥", false, false}, {"相俥傌", false, false},
        {"炮兵卒", false, false}, {"帥仕仕", false, false},
    };
    const HandAnalyzer plain;
    const HandAnalyzer loose(mixed());
    for (const Case& c : cases) {
        const auto p = P(c.pieces);
        EXPECT_EQ(plain.isRun(p[0], p[1], p[2]), c.byDefault) << c.pieces;
        EXPECT_EQ(loose.isRun(p[0], p[1], p[2]), c.withMixed) << c.pieces;
    }
}

TEST(HandAnalyzer, PairsAreEqualCodesAndTheTwoGeneralsWhenAllowed) {
    const HandAnalyzer a;
    const HandAnalyzer strict(noGeneralsPair());
    EXPECT_TRUE(a.isPair(F("兵"), F("兵")));
    EXPECT_TRUE(a.isPair(F("將"), F("帥")));
    EXPECT_FALSE(strict.isPair(F("帥"), F("將")));
    // Matching pieces of two colours are no pair; the generals are the exception.
    EXPECT_FALSE(a.isPair(F("兵"), F("卒")));
    EXPECT_FALSE(a.isPair(F("仕"), F("士")));
    EXPECT_TRUE(a.isTriple(F("卒"), F("卒"), F("卒")));
}

TEST(HandAnalyzer, WinningHandsAsTwoMeldsAndAPairOrFourPairs) {
    struct Case {
        const char* name;
        // A win needs eight held pieces with no meld, five beside one and two beside two. A
        // declared four counts as one meld like a triple, so its extra piece does not shorten the
        // held part.
        const char* held;
        std::vector<Meld> melds;
        RuleSettings settings;
        bool wins;
    };
    const Case cases[] = {
        {"two runs and a pair", "帥仕相俥傌炮兵兵", {}, {}, true},
        {"run, triple and pair", "帥仕相兵兵兵卒卒", {}, {}, true},
        {"two triples and a pair", "俥俥俥包包包仕仕", {}, {}, true},
        {"the generals as the pair", "將士象車馬包帥將", {}, {}, true},
        {"the generals not a pair when off", "將士象車馬包帥將", {}, noGeneralsPair(), false},
        {"four pairs", "帥帥俥俥馬馬卒卒", {}, {}, true},
        {"four pairs with the generals", "帥將俥俥馬馬卒卒", {}, {}, true},
        {"four pairs with the generals off", "帥將俥俥馬馬卒卒", {}, noGeneralsPair(), false},
        {"four alike are not two pairs", "兵兵兵兵俥俥馬馬", {}, {}, false},
        {"four alike as two pairs when on", "兵兵兵兵俥俥馬馬", {}, fourAsTwoPairs(), true},
        {"mixed soldiers are no pair", "帥仕相俥傌炮兵卒", {}, {}, false},
        {"mixed colours are no run", "帥士相俥傌炮兵兵", {}, {}, false},
        {"mixed colours make a run when on", "帥士相俥傌炮兵兵", {}, mixed(), true},
        {"mixed soldiers make a run when on", "兵兵卒俥傌炮象象", {}, mixed(), true},
        {"one exposed meld", "俥傌炮兵兵", {meld(MeldType::Triple, "象象象")}, {}, true},
        {"one exposed meld, no pair", "俥傌炮兵卒", {meld(MeldType::Triple, "象象象")}, {}, false},
        {"two melds and the pair",
         "卒卒",
         {meld(MeldType::Run, "帥仕相"), meld(MeldType::OpenFour, "馬馬馬馬")},
         {},
         true},
        {"two melds and no pair",
         "兵卒",
         {meld(MeldType::Run, "帥仕相"), meld(MeldType::Triple, "馬馬馬")},
         {},
         false},
        {"four pairs need a concealed hand", "帥帥兵兵卒卒", {meld(MeldType::Run, "車馬包")}, {}, false},
        {"a piece short", "帥仕相俥傌炮兵", {}, {}, false},
        {"a piece over", "帥仕相俥傌炮兵兵兵", {}, {}, false},
    };
    for (const Case& c : cases) {
        const HandAnalyzer a(c.settings);
        EXPECT_EQ(a.isWinning(Hand{P(c.held), c.melds}), c.wins) << c.name;
    }
}

TEST(HandAnalyzer, EveryReadingOfAWinIsFoundOnce) {
    const HandAnalyzer a;
    // Two identical runs and a pair, or four pairs.
    const auto shapes = a.winShapes(Hand{P("帥帥仕仕相相卒卒"), {}});
    ASSERT_EQ(shapes.size(), 2u);
    // Either order will do: the flags add up to 1 when exactly one of the two readings is four
    // pairs.
    EXPECT_EQ(shapes[0].fourPairs + shapes[1].fourPairs, 1);
    for (const WinShape& s : shapes) {
        EXPECT_EQ(s.pairs.size(), s.fourPairs ? 4u : 1u);
        EXPECT_EQ(s.melds.size(), s.fourPairs ? 0u : 2u);
    }
    // The soldiers can only be the triple, the black soldiers only the pair.
    EXPECT_EQ(a.winShapes(Hand{P("帥仕相兵兵兵卒卒"), {}}).size(), 1u);
}

TEST(HandAnalyzer, WaitsOfReadyHands) {
    struct Case {
        const char* held;
        std::vector<Meld> melds;
        // Compared as a string, so the codes must stand in the ascending order waits gives.
        // 帥帥帥仕相兵兵 waits for two: 帥 makes a triple beside 帥仕相 and the pair 兵兵, while 兵 makes a
        // triple and leaves 帥帥 as the pair.
        const char* waits;
    };
    const Case cases[] = {
        {"帥仕相俥傌炮兵", {}, "兵"},
        {"帥仕相俥傌兵兵", {}, "炮"},
        {"帥仕相俥炮兵兵", {}, "傌"},
        {"帥仕相兵兵卒卒", {}, "兵卒"},
        {"帥帥帥仕相兵兵", {}, "帥兵"},
        {"帥帥仕仕炮炮卒", {}, "卒"},
        {"將士象車馬包帥", {}, "帥將"},
        {"俥", {meld(MeldType::Triple, "兵兵兵"), meld(MeldType::Run, "帥仕相")}, "俥"},
        // All four soldiers are in the hand: the only piece it needs is gone.
        {"兵兵兵兵帥仕相", {}, ""},
        {"帥仕相俥傌兵卒", {}, ""},
    };
    const HandAnalyzer a;
    for (const Case& c : cases) {
        const Hand h{P(c.held), c.melds};
        EXPECT_EQ(faces(a.waits(h)), c.waits) << c.held;
        EXPECT_EQ(a.isReady(h), std::string(c.waits) != "") << c.held;
    }
}

TEST(HandAnalyzer, RunPartnersForAClaim) {
    const HandAnalyzer a;
    const auto held = P("帥仕相俥炮卒");
    EXPECT_EQ(a.runPartners(held, F("傌")), (std::vector<Pair>{{F("俥"), F("炮")}}));
    // The claimed piece comes from outside the hand, so the 仕 already held is not among the
    // partners.
    EXPECT_EQ(a.runPartners(held, F("仕")), (std::vector<Pair>{{F("帥"), F("相")}}));
    EXPECT_TRUE(a.runPartners(held, F("卒")).empty());
    EXPECT_TRUE(a.runPartners(P("帥相"), F("士")).empty());

    const HandAnalyzer loose(mixed());
    EXPECT_EQ(loose.runPartners(P("帥將相"), F("士")).size(), 2u); // 帥相 and 將相
    EXPECT_EQ(loose.runPartners(P("兵卒"), F("卒")), (std::vector<Pair>{{F("兵"), F("卒")}}));
}

namespace {

// A hand dealt from the 56 pieces: 0-2 declared triples or concealed fours,
// then held pieces that are often built from runs, triples and pairs so that
// wins and ready hands come up, with a piece now and then changed at random.
Hand randomHand(std::mt19937& rng, const HandAnalyzer& a, int short_by) {
    // Pieces not yet used, by code. Melds and held pieces both draw on it, which keeps the hand
    // within four of a code.
    Counts left{};
    for (Piece p = 1; p <= kKinds; ++p) {
        left[p] = kCopies;
    }
    auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Hand h;
    const int declared = any(3);
    for (int i = 0; i < declared; ++i) {
        const Piece p = 1 + any(kKinds);
        const bool four = any(2) == 0;
        // A code already declared is skipped, so the hand may end up with fewer melds than were
        // rolled.
        if (left[p] == kCopies) {
            left[p] -= four ? 4 : 3;
            h.melds.push_back(four ? Meld{MeldType::ConcealedFour, {p, p, p, p}}
                                   : Meld{MeldType::Triple, {p, p, p}});
        }
    }
    // Must follow the melds, since the winning size depends on them. A short_by of 0 asks for a
    // full hand to test for a win, 1 for a hand still waiting for a piece.
    const int size = HandAnalyzer::winningSize(h) - short_by;
    auto add = [&](Piece p) {
        // A piece that no longer fits or has run out is dropped silently, so a group may go in
        // only in part.
        if (static_cast<int>(h.concealed.size()) < size && left[p] > 0) {
            --left[p];
            h.concealed.push_back(p);
        }
    };
    // The cap ends the loop even when round after round adds nothing.
    for (int tries = 0; tries < 40 && static_cast<int>(h.concealed.size()) < size; ++tries) {
        switch (any(4)) {
        case 0:
            for (Piece p : a.runs()[any(static_cast<int>(a.runs().size()))])
                add(p);
            break;
        case 1:
            for (Piece p : a.pairs()[any(static_cast<int>(a.pairs().size()))])
                add(p);
            break;
        case 2: {
            const Piece p = 1 + any(kKinds);
            add(p), add(p), add(p);
            break;
        }
        default:
            add(1 + any(kKinds));
        }
    }
    if (!h.concealed.empty() && any(4) == 0) {
        const Piece p = 1 + any(kKinds);
        // At most three of the code are in use here, so the swap cannot make a fifth. The counts
        // are not updated, as nothing reads them afterwards.
        if (left[p] > 0) {
            h.concealed[any(static_cast<int>(h.concealed.size()))] = p;
        }
    }
    // Keeps the answers from leaning on groups that lie side by side.
    std::shuffle(h.concealed.begin(), h.concealed.end(), rng);
    return h;
}

} // namespace

// The win and wait checks stop at the first reading; the full list of
// readings decides what the answer must be.
TEST(HandAnalyzer, QuickChecksAgreeWithEveryReadingOverRandomHands) {
    RuleSettings both = mixed();
    both.fourAsTwoPairs = true;
    both.generalsPair = false;
    const RuleSettings settings[] = {RuleSettings{}, mixed(), noGeneralsPair(), fourAsTwoPairs(), both};
    // The fixed seed repeats the same hands on a given standard library, so a failure can be
    // replayed. The generator runs on through the rule sets instead of starting again for each.
    std::mt19937 rng(20261226);
    for (const RuleSettings& rs : settings) {
        const HandAnalyzer a(rs);
        int wins = 0;
        int ready = 0;
        for (int i = 0; i < 4000; ++i) {
            const Hand full = randomHand(rng, a, 0);
            const bool wanted = !a.winShapes(full).empty();
            ASSERT_EQ(a.isWinning(full), wanted) << ::testing::PrintToString(full.concealed);
            wins += wanted;

            const Hand hand = randomHand(rng, a, 1);
            std::vector<Piece> expected;
            for (Piece p = 1; p <= kKinds; ++p) {
                Hand with = hand;
                with.concealed.push_back(p);
                const bool completes = !a.winShapes(with).empty();
                // Compared before the copies are counted: isWinningWith is asked only whether the
                // piece completes the hand, not whether one is left to draw.
                ASSERT_EQ(a.isWinningWith(hand, p), completes)
                    << ::testing::PrintToString(hand.concealed) << " + " << p;
                Counts held = countsOf(hand.concealed);
                for (const Meld& m : hand.melds) {
                    for (Piece q : m.pieces)
                        ++held[q];
                }
                // A wait needs a copy outside the hand and its melds. A fifth 兵 would finish
                // 兵兵兵兵帥仕相 as triple, pair and run, but only four exist.
                if (completes && held[p] < kCopies) {
                    expected.push_back(p);
                }
            }
            ASSERT_EQ(a.waits(hand), expected) << ::testing::PrintToString(hand.concealed);
            ASSERT_EQ(a.isReady(hand), !expected.empty()) << ::testing::PrintToString(hand.concealed);
            ready += !expected.empty();
        }
        // The sample has to reach both answers often enough to mean something.
        EXPECT_GT(wins, 200);
        EXPECT_GT(ready, 400);
    }
}

TEST(HandAnalyzer, QuickChecksRefuseHandsOfTheWrongSizeOrWithNoPiece) {
    const HandAnalyzer a;
    const Hand win{P("帥仕相俥傌炮兵兵"), {}};
    ASSERT_TRUE(a.isWinning(win));
    Hand bad = win;
    // Codes run from 1 to kKinds; 0 and kKinds + 1 are the values just outside.
    bad.concealed.back() = 0;
    EXPECT_FALSE(a.isWinning(bad));
    bad.concealed.back() = kKinds + 1;
    EXPECT_FALSE(a.isWinning(bad));
    Hand seven = win;
    seven.concealed.pop_back();
    EXPECT_FALSE(a.isWinning(seven));
    EXPECT_TRUE(a.isWinningWith(seven, F("兵")));
    EXPECT_FALSE(a.isWinningWith(seven, 0));
    EXPECT_FALSE(a.isWinningWith(seven, kKinds + 1));
    // The hand is full already, and a ninth piece must not count as a win.
    EXPECT_FALSE(a.isWinningWith(win, F("兵")));
    EXPECT_TRUE(a.waits(win).empty());
    EXPECT_FALSE(a.isReady(win));
    // The size is right for a waiting hand, so only the bad code can empty the waits.
    Hand spoilt = seven;
    spoilt.concealed.front() = 0;
    EXPECT_TRUE(a.waits(spoilt).empty());
}
