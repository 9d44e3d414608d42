/*
 * Scores complete hands in a table of cases and compares every item that counts with the expected
 * ones. A case is made of the pieces held, the melds and a WinContext that says how the win came
 * about. The analyzer carries the house rules and the scorer is built on it, so a test of another
 * rule starts with another analyzer. Only items that are not zero are compared, so an item that
 * should have been replaced by another shows up as a difference.
 */
#include "server/rules/Scorer.h"

#include "server/rules/Notation.h"

#include <gtest/gtest.h>

#include <map>

using namespace server::rules;
using rules_test::meld;
using rules_test::P;

namespace {

using Items = std::map<int, int>; // item index -> 台

// Walks all scoring items and keeps those that count. A concealed plain hand won on a discard
// gives just {kConcealed: 1}, and a mismatch then prints a short map instead of the whole array.
Items nonZero(const TaiArray& tai) {
    Items out;
    for (int j = 0; j < kScoringItems; ++j) {
        if (tai[j] != 0) {
            out[j] = tai[j];
        }
    }
    return out;
}

// A context left at its defaults stands for a win on a discard, outside the special moments such
// as the first draw or an empty wall.
WinContext onDiscard() {
    return {};
}

WinContext selfDrawn() {
    WinContext c;
    c.selfDrawn = true;
    return c;
}

// Changes its own copy of the context and returns it, so a case can set one flag within the table.
template <class F> WinContext with(WinContext c, F f) {
    f(c);
    return c;
}

// A plain hand that scores nothing by its pieces: two colours, a general and soldiers.
const char* const kPlain = "帥仕相車馬包卒卒";

} // namespace

TEST(Scorer, EachItemAndTheItemsItReplaces) {
    using namespace item;
    struct Case {
        const char* name;
        const char* held;
        std::vector<Meld> melds;
        WinContext ctx;
        Items want;
    };
    // Each row lists every item expected, so one too many fails just as one missing does. Where a
    // hand can be read in two ways, the better reading counts: 帥帥仕仕相相卒卒 is four pairs for 1 or two
    // equal runs and a pair for 4, and the row wants 4. The held pieces already include the
    // winning one. With a meld of three there are five left in the hand, and a four takes up no
    // more room than a triple, so two fours leave only the pair.
    const Case cases[] = {
        {"plain on a discard", kPlain, {}, onDiscard(), {{kConcealed, 1}}},
        {"plain self-drawn", kPlain, {}, selfDrawn(), {{kConcealedSelfDrawn, 3}}},
        {"self-drawn with an exposed meld",
         "帥仕相卒卒",
         {meld(MeldType::Triple, "俥俥俥")},
         selfDrawn(),
         {{kSelfDrawn, 1}}},
        {"exposed meld on a discard", "帥仕相卒卒", {meld(MeldType::Triple, "俥俥俥")}, onDiscard(), {}},
        {"ready declared",
         kPlain,
         {},
         with(onDiscard(), [](auto& c) { c.readyDeclared = true; }),
         {{kConcealed, 1}, {kReady, 1}}},
        {"天胡 replaces 門清自摸",
         kPlain,
         {},
         with(selfDrawn(), [](auto& c) { c.dealtHand = true; }),
         {{kHeavenlyWin, 8}}},
        {"地胡 replaces 門清自摸",
         kPlain,
         {},
         with(selfDrawn(), [](auto& c) { c.firstDraw = true; }),
         {{kEarthlyWin, 4}}},
        {"人胡 replaces 門清 and 聽牌",
         kPlain,
         {},
         with(onDiscard(),
              [](auto& c) {
                  // Both flags are set to show that 聽牌 disappears as well: the result is 2 for 人胡
                  // alone, with neither kConcealed nor kReady beside it.
                  c.firstGoRound = true;
                  c.readyDeclared = true;
              }),
         {{kHumanWin, 2}}},
        {"一條龍 in red, no 清一色", "帥仕相俥傌炮兵兵", {}, onDiscard(), {{kDragon, 4}, {kConcealed, 1}}},
        {"一條龍 in black with an exposed run",
         "將士象卒卒",
         {meld(MeldType::Run, "車馬包")},
         selfDrawn(),
         {{kDragon, 4}, {kSelfDrawn, 1}}},
        {"no 一條龍 with the wrong pair",
         "帥仕相俥傌炮相相",
         {},
         onDiscard(),
         {{kOneColour, 1}, {kConcealed, 1}}},
        {"雙龍抱 beats reading it as 四對子",
         "帥帥仕仕相相卒卒",
         {},
         onDiscard(),
         {{kTwinRuns, 4}, {kConcealed, 1}}},
        {"碰碰胡 concealed self-drawn",
         "俥俥俥車車車卒卒",
         {},
         selfDrawn(),
         {{kAllTriples, 2}, {kConcealedSelfDrawn, 3}}},
        {"將帥領兵 with 碰碰胡",
         "帥帥帥兵兵兵將將",
         {},
         onDiscard(),
         {{kAllTriples, 2}, {kGeneralsSoldiers, 2}, {kConcealed, 1}}},
        {"斷頭尾", "俥傌炮車馬包象象", {}, onDiscard(), {{kNoGeneralsSoldiers, 1}, {kConcealed, 1}}},
        {"二槓子: the concealed four is not exposed",
         "卒卒",
         {meld(MeldType::OpenFour, "俥俥俥俥"), meld(MeldType::ConcealedFour, "馬馬馬馬")},
         onDiscard(),
         {{kAllTriples, 2}, {kTwoFours, 2}}},
        {"槓上開花 keeps 門清自摸 with a concealed four",
         "帥仕相卒卒",
         {meld(MeldType::ConcealedFour, "俥俥俥俥")},
         with(selfDrawn(), [](auto& c) { c.replacementDraw = true; }),
         {{kFourReplacement, 2}, {kConcealedSelfDrawn, 3}}},
        {"a replacement draw means nothing on a discard",
         kPlain,
         {},
         with(onDiscard(), [](auto& c) { c.replacementDraw = true; }),
         {{kConcealed, 1}}},
        {"清一色", "俥俥俥帥仕相兵兵", {}, onDiscard(), {{kOneColour, 1}, {kConcealed, 1}}},
        {"四對子", "帥帥俥俥馬馬卒卒", {}, onDiscard(), {{kFourPairs, 1}, {kConcealed, 1}}},
        {"全求",
         "兵兵",
         {meld(MeldType::Triple, "俥俥俥"), meld(MeldType::Run, "車馬包")},
         onDiscard(),
         {{kAllExposedDiscard, 2}}},
        {"半求",
         "兵兵",
         {meld(MeldType::Triple, "俥俥俥"), meld(MeldType::Run, "車馬包")},
         selfDrawn(),
         {{kAllExposedSelfDraw, 1}, {kSelfDrawn, 1}}},
        {"no 全求 with a concealed four",
         "兵兵",
         {meld(MeldType::Triple, "俥俥俥"), meld(MeldType::ConcealedFour, "馬馬馬馬")},
         onDiscard(),
         {{kAllTriples, 2}}},
        {"海底撈月",
         kPlain,
         {},
         with(selfDrawn(), [](auto& c) { c.wallEmpty = true; }),
         {{kLastPiece, 1}, {kConcealedSelfDrawn, 3}}},
        {"河底撈魚",
         kPlain,
         {},
         with(onDiscard(), [](auto& c) { c.wallEmpty = true; }),
         {{kLastDiscard, 1}, {kConcealed, 1}}},
    };
    const HandAnalyzer analyzer;
    const Scorer scorer(analyzer);
    for (const Case& c : cases) {
        const auto score = scorer.score(Hand{P(c.held), c.melds}, c.ctx);
        // The score is empty for a hand that does not win, so this must stop the test before the
        // next line reads it.
        ASSERT_TRUE(score) << c.name;
        EXPECT_EQ(nonZero(score->tai), c.want) << c.name;
    }
}

TEST(Scorer, DragonAddsOneColourOnlyWhenTheHouseRuleSaysSo) {
    RuleSettings s;
    s.dragonAddsOneColour = true;
    const HandAnalyzer analyzer(s);
    // The empty context is a win on a discard. The same hand in the table above scores only the
    // dragon and the concealed hand, so the extra kOneColour comes from the setting.
    const auto score = Scorer(analyzer).score(Hand{P("帥仕相俥傌炮兵兵"), {}}, {});
    ASSERT_TRUE(score);
    EXPECT_EQ(nonZero(score->tai), (Items{{item::kDragon, 4}, {item::kOneColour, 1}, {item::kConcealed, 1}}));
}

TEST(Scorer, NoScoreForAHandThatIsNoWin) {
    const HandAnalyzer analyzer;
    // 兵 and 卒 are different pieces and make no pair, so two complete runs are not enough.
    EXPECT_FALSE(Scorer(analyzer).score(Hand{P("帥仕相俥傌炮兵卒"), {}}, selfDrawn()));
    // Seven pieces are one short of a win, even though another 兵 would complete them.
    EXPECT_FALSE(Scorer(analyzer).score(Hand{P("帥仕相俥傌炮兵"), {}}, selfDrawn()));
}
