/*
 * Checks the bot's judgement on hands laid out piece by piece. One table asks only for the
 * distance from a win; the other two play a real Round on an arranged wall, where seat 0 draws and
 * the bot moves for it, or for seat 1 after a discard. The move is compared with the expected one
 * and then applied to the same round, so a choice the rules refuse fails too.
 */
#include "server/rules/Bot.h"

#include "server/rules/ArrangedWall.h"
#include "server/rules/Notation.h"

#include <gtest/gtest.h>

using namespace server::rules;
using rules_test::arrangedWall;
using rules_test::F;
using rules_test::meld;
using rules_test::P;

TEST(Bot, DistanceFromAWin) {
    struct Case {
        const char* held;
        std::vector<Meld> melds;
        // -1 is a hand already won, 0 one that a single piece completes, and above that the
        // exchanges needed to get ready: 帥相俥炮兵卒車 is 2, since 仕 for 車 and 傌 for 卒 leave two runs
        // and a lone 兵.
        int distance;
    };
    const Case cases[] = {
        {"帥仕相俥傌炮兵兵", {}, -1},
        {"帥仕相俥傌炮兵", {}, 0},
        {"帥仕相俥傌兵卒", {}, 1},
        {"帥相俥炮兵卒車", {}, 2},
        {"帥帥俥俥馬馬卒", {}, 0}, // four pairs
        {"俥傌炮兵", {meld(MeldType::Triple, "象象象")}, 0},
        {"卒", {meld(MeldType::Triple, "象象象"), meld(MeldType::Run, "帥仕相")}, 0},
        {"卒卒", {meld(MeldType::Triple, "象象象"), meld(MeldType::Run, "帥仕相")}, -1},
    };
    const HandAnalyzer a;
    const Bot bot(a);
    for (const Case& c : cases) {
        EXPECT_EQ(bot.distance(Hand{P(c.held), c.melds}), c.distance) << c.held;
    }
}

TEST(Bot, DiscardsThePieceThatBelongsToNothing) {
    struct Case {
        const char* banker;
        const char* drawn;
        Action want;
    };
    const Case cases[] = {
        {"帥仕相俥傌車包", "卒", {.kind = ActionKind::Discard, .piece = F("卒")}},
        // The discard leaves a ready hand: declare it.
        {"帥仕相俥傌兵兵", "卒", {.kind = ActionKind::Discard, .piece = F("卒"), .ready = true}},
        {"帥仕相俥傌兵兵", "炮", {.kind = ActionKind::SelfDrawnWin}},
        // A four that changes nothing in the hand brings a free draw.
        {"俥俥俥帥仕相兵", "俥", {.kind = ActionKind::ConcealedFour, .piece = F("俥")}},
    };
    const HandAnalyzer a;
    const Bot bot(a);
    for (const Case& c : cases) {
        // The wall puts c.drawn right after the dealt hands, so it is the piece seat 0 draws.
        Round r(a, 0,
                arrangedWall(0, {c.banker, "將士象車馬包卒", "車馬包將士象卒", "仕相傌傌炮炮卒"}, c.drawn));
        ASSERT_TRUE(r.draw());
        EXPECT_FALSE(bot.choose(r, 1)) << "not seat 1's turn";
        const auto choice = bot.choose(r, 0);
        ASSERT_TRUE(choice) << c.banker;
        EXPECT_EQ(*choice, c.want) << c.banker << " + " << c.drawn;
        EXPECT_EQ(r.apply(0, *choice), Refusal::None) << c.banker;
    }
}

TEST(Bot, ClaimsOnlyWhatBringsTheWinNearer) {
    struct Case {
        const char* name;
        const char* next; // the hand of the seat after the discarder
        // Used twice: the wall gives it to seat 0 as its draw, and seat 0 then puts it down.
        const char* discard;
        Action want;
    };
    // Taking 兵 in the second row leaves 帥仕相車卒, ready after one discard; in the third the hand
    // already waits for 炮.
    const Case cases[] = {
        {"always a win", "帥仕相俥炮兵兵", "傌", {.kind = ActionKind::Win}},
        {"a triple that makes the hand ready", "兵兵帥仕相車卒", "兵", {.kind = ActionKind::Triple}},
        {"not a triple to a hand that is ready already",
         "兵兵帥仕相俥傌",
         "兵",
         {.kind = ActionKind::Decline}},
        {"a run that makes the hand ready",
         "俥炮帥仕相兵卒",
         "傌",
         {.kind = ActionKind::Run, .run = {F("俥"), F("炮")}}},
        {"a four that keeps the hand ready", "傌傌傌帥仕相卒", "傌", {.kind = ActionKind::Four}},
    };
    const HandAnalyzer a;
    const Bot bot(a);
    for (const Case& c : cases) {
        Round r(a, 0,
                arrangedWall(0, {"車車馬馬包包象", c.next, "將士象車馬包士", "仕相俥象象包將"}, c.discard));
        ASSERT_TRUE(r.draw());
        ASSERT_EQ(r.apply(0, {.kind = ActionKind::Discard, .piece = F(c.discard)}), Refusal::None);
        // Without an open claim, a Decline would say nothing about the bot's judgement.
        ASSERT_TRUE(r.claimOptions(1).any()) << c.name;
        const auto choice = bot.choose(r, 1);
        ASSERT_TRUE(choice) << c.name;
        EXPECT_EQ(*choice, c.want) << c.name;
        EXPECT_EQ(r.apply(1, *choice), Refusal::None) << c.name;
    }
}
