/*
 * Plays rounds of the game through their public requests and checks what each seat is offered,
 * what is refused and how the round ends. Most tests lay out the wall with arrangedWall, so every
 * draw is known beforehand, while the others shuffle with a fixed seed. A round moves from Draw to
 * Turn, and after a discard to Claims if some seat can use the piece, or straight to the next
 * Draw. The tests must therefore call draw and apply in just that order, and an arranged hand
 * changed by one piece can add or remove a claim step.
 */
#include "server/rules/Round.h"

#include "server/rules/ArrangedWall.h"
#include "server/rules/Notation.h"

#include <gtest/gtest.h>

using namespace server::rules;
using rules_test::arrangedWall;
using rules_test::F;
using rules_test::faces;
using rules_test::P;

namespace {

Action discard(std::string_view face, bool ready = false) {
    return {.kind = ActionKind::Discard, .piece = F(face), .ready = ready};
}
// Piece 0 names no piece and leaves the choice to the round. That is enough when only one is on
// offer, as with the single concealed four of 俥 further down.
Action act(ActionKind kind, Piece piece = 0) {
    return {.kind = kind, .piece = piece};
}

// Each seat that has something to do takes what a timed-out seat would get:
// a win when there is one, the drawn piece discarded, a claim declined.
void playByTimeout(Round& r, int steps) {
    // A step is one draw, one turn action or one seat's answer to a discard, so a turn that nobody
    // can claim takes two steps. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    for (int i = 0; i < steps && !r.isOver(); ++i) {
        if (r.phase() == Phase::Draw) {
            ASSERT_TRUE(r.draw());
        } else if (r.phase() == Phase::Turn) {
            ASSERT_EQ(r.apply(r.turn(), *r.timeoutAction(r.turn())), Refusal::None);
        } else {
            const int seat = r.pendingClaims().front();
            ASSERT_EQ(r.apply(seat, *r.timeoutAction(seat)), Refusal::None);
        }
        ASSERT_EQ(r.checkInvariants(), "");
    }
}

} // namespace

TEST(Round, DealsSevenEachAndTheBankerDrawsFirst) {
    const HandAnalyzer a;
    Random random(11);
    Round r(a, 2, random);
    // Four hands of seven take positions 0 to 27, so the next draw is at 28. The end is one past
    // the last of the 56 pieces.
    EXPECT_EQ(r.wall().front(), 28);
    EXPECT_EQ(r.wall().end(), 56);
    EXPECT_EQ(r.phase(), Phase::Draw);
    EXPECT_EQ(r.turn(), 2);
    for (int d : r.dice()) {
        EXPECT_TRUE(d >= 0 && d <= 5);
    }
    for (int s = 0; s < kSeats; ++s) {
        EXPECT_EQ(r.hand(s).concealed.size(), 7u);
    }
    // The banker's hand is the first seven pieces of the wall.
    std::vector<Piece> first(r.wall().order().begin(), r.wall().order().begin() + 7);
    // A dealt hand is kept sorted, so the slice of the wall has to be sorted before the two can be
    // equal.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(r.hand(2).concealed, first);

    const auto d = r.draw();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->piece, r.wall().order()[28]);
    EXPECT_FALSE(d->fromBack);
    EXPECT_EQ(r.wall().front(), 29);
    EXPECT_EQ(r.hand(2).concealed.size(), 8u);
    // The drawn piece stays at the back instead of being sorted in.
    EXPECT_EQ(r.hand(2).concealed.back(), d->piece);
    EXPECT_TRUE(r.holdsDrawnPiece(2));
    EXPECT_EQ(r.checkInvariants(), "");
}

// Seat 0 deals and throws away the 傌 it draws: seat 1 may win or run with it,
// seat 2 may make a triple, seat 3 may win.
class ClaimsOnADiscard : public ::testing::Test {
protected:
    void SetUp() override { discardHorse(FAnalyzer); }

    // Puts the fixture into the Claims phase with no seat having answered. Since emplace destroys
    // the earlier round, a test can call this again to replay the same position, but must take any
    // reference to the round afterwards.
    void discardHorse(const HandAnalyzer& a) {
        FRound.emplace(
            a, 0,
            arrangedWall(0, {"車車馬馬包包象", "將士象俥炮卒卒", "傌傌帥帥兵兵仕", "帥仕相俥炮兵兵"}, "傌"));
        ASSERT_TRUE(FRound->draw());
        ASSERT_EQ(FRound->apply(0, discard("傌")), Refusal::None);
    }

    // Declared before FRound, so it is built first and destroyed after the round that was made
    // with it.
    HandAnalyzer FAnalyzer;
    std::optional<Round> FRound;
};

TEST_F(ClaimsOnADiscard, EverySeatIsOfferedWhatItMayClaim) {
    Round& r = *FRound;
    ASSERT_EQ(r.phase(), Phase::Claims);
    // The discarder itself is offered nothing.
    EXPECT_FALSE(r.claimOptions(0).any());
    const ClaimOptions one = r.claimOptions(1);
    // Seat 1 holds 將士象, 俥炮 and 卒卒, so 傌 fills the only gap and makes two runs and a pair.
    EXPECT_TRUE(one.win);
    EXPECT_FALSE(one.triple);
    // A run option lists the two pieces that leave the hand, not the claimed 傌.
    EXPECT_EQ(one.runs, (std::vector<Pair>{{F("俥"), F("炮")}}));
    const ClaimOptions two = r.claimOptions(2);
    EXPECT_TRUE(two.triple);
    // Two 傌 in the hand make three with the discard, one short of a four.
    EXPECT_FALSE(two.four || two.win || !two.runs.empty());
    // The run goes to the next player only.
    EXPECT_TRUE(r.claimOptions(3).win);
    // Seat 3 holds 俥炮 just as seat 1 does, but it does not sit next after seat 0.
    EXPECT_TRUE(r.claimOptions(3).runs.empty());
    EXPECT_EQ(r.pendingClaims(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(faces(r.sea()), "傌");
}

TEST_F(ClaimsOnADiscard, TheBestClaimWins) {
    struct Case {
        const char* name;
        std::array<ActionKind, 3> answers; // seats 1, 2, 3
        std::vector<int> winners;
        int claimer; // who takes the piece for a meld, or -1
    };
    using K = ActionKind;
    // Each row gives the answers of seats 1 to 3 to the same discard. In the third row seat 1
    // runs, seat 2 takes the triple and seat 3 wins, and only the win counts. In the fourth row
    // seats 1 and 3 both win, and seat 1 gets it because it comes first after the discarder, seat
    // 0.
    const Case cases[] = {
        {"triple before run", {K::Run, K::Triple, K::Decline}, {}, 2},
        {"run when alone", {K::Run, K::Decline, K::Decline}, {}, 1},
        {"win before triple and run", {K::Run, K::Triple, K::Win}, {3}, -1},
        {"the nearest of two winners", {K::Win, K::Triple, K::Win}, {1}, -1},
        {"nobody claims", {K::Decline, K::Decline, K::Decline}, {}, -1},
    };
    for (const Case& c : cases) {
        // Every row needs a fresh position, as the answers of the row before have used up the
        // claims.
        discardHorse(FAnalyzer);
        Round& r = *FRound;
        for (int s = 1; s <= 3; ++s) {
            // Answers are accepted even when a better claim beats them later: Refusal::None says
            // that the answer was on offer, not that it got the piece.
            ASSERT_EQ(r.apply(s, act(c.answers[s - 1])), Refusal::None) << c.name;
        }
        EXPECT_EQ(r.checkInvariants(), "") << c.name;
        std::vector<int> winners;
        for (const Win& w : r.wins()) {
            winners.push_back(w.seat);
            EXPECT_EQ(w.from, 0);
            // The first go-round, no meld made: 人胡.
            EXPECT_EQ(w.tai[item::kHumanWin], 2) << c.name;
        }
        EXPECT_EQ(winners, c.winners) << c.name;
        if (!c.winners.empty()) {
            EXPECT_TRUE(r.isOver());
            EXPECT_TRUE(r.sea().empty()) << c.name;
            // The won discard moves from the sea into the winner's hand, which makes 7 + 1 = 8
            // pieces.
            EXPECT_EQ(r.hand(c.winners[0]).concealed.size(), 8u) << c.name;
        } else if (c.claimer >= 0) {
            EXPECT_EQ(r.phase(), Phase::Turn) << c.name;
            EXPECT_EQ(r.turn(), c.claimer) << c.name;
            ASSERT_EQ(r.hand(c.claimer).melds.size(), 1u) << c.name;
            EXPECT_TRUE(r.sea().empty()) << c.name;
            // The claimer discards next, without a draw.
            EXPECT_FALSE(r.holdsDrawnPiece(c.claimer));
            EXPECT_FALSE(r.turnOptions().selfDrawnWin);
        } else {
            EXPECT_EQ(r.phase(), Phase::Draw) << c.name;
            // With no claim the discard stays in the sea and the next seat in order draws.
            EXPECT_EQ(r.turn(), 1) << c.name;
            EXPECT_EQ(faces(r.sea()), "傌") << c.name;
        }
    }
}

TEST_F(ClaimsOnADiscard, TheClaimedMeldsHoldTheDiscard) {
    ASSERT_EQ(FRound->apply(1, act(ActionKind::Run)), Refusal::None);
    ASSERT_EQ(FRound->apply(2, act(ActionKind::Decline)), Refusal::None);
    ASSERT_EQ(FRound->apply(3, act(ActionKind::Decline)), Refusal::None);
    // The claimed 傌 stands in its place in the run, not at the end where it was added. The hand
    // drops from seven pieces to five, as 俥 and 炮 leave it.
    EXPECT_EQ(FRound->hand(1).melds[0], (Meld{MeldType::Run, P("俥傌炮")}));
    EXPECT_EQ(faces(FRound->hand(1).concealed), "將士象卒卒");

    discardHorse(FAnalyzer);
    // Seat 2 answers before seat 1 here, which makes no difference to who gets the piece.
    ASSERT_EQ(FRound->apply(2, act(ActionKind::Triple)), Refusal::None);
    ASSERT_EQ(FRound->apply(1, act(ActionKind::Decline)), Refusal::None);
    ASSERT_EQ(FRound->apply(3, act(ActionKind::Decline)), Refusal::None);
    EXPECT_EQ(FRound->hand(2).melds[0], (Meld{MeldType::Triple, P("傌傌傌")}));
    EXPECT_EQ(faces(FRound->hand(2).concealed), "帥帥仕兵兵");
}

TEST_F(ClaimsOnADiscard, SeveralWinnersWhenTheHouseRuleAllowsIt) {
    RuleSettings s;
    s.severalWinners = true;
    // The round learns the house rules from its analyzer, so another rule needs another analyzer
    // and a new round.
    const HandAnalyzer loose(s);
    discardHorse(loose);
    Round& r = *FRound;
    ASSERT_EQ(r.apply(3, act(ActionKind::Win)), Refusal::None);
    ASSERT_EQ(r.apply(2, act(ActionKind::Triple)), Refusal::None);
    // Even a win waits for the open seats, since seat 1 may still win too.
    EXPECT_EQ(r.phase(), Phase::Claims) << "seat 1 has not answered yet";
    ASSERT_EQ(r.apply(1, act(ActionKind::Win)), Refusal::None);
    ASSERT_TRUE(r.isOver());
    ASSERT_EQ(r.wins().size(), 2u);
    // Wins are listed in seat order from the discarder, not in order of answering: seat 3 answered
    // first but comes second.
    EXPECT_EQ(r.wins()[0].seat, 1);
    EXPECT_EQ(r.wins()[1].seat, 3);
    EXPECT_EQ(r.checkInvariants(), "");
    const Settlement st = r.settle(0, 100);
    // Seat 0 threw the piece and pays for both wins alone, so its loss equals what seats 1 and 3
    // gain together.
    EXPECT_EQ(st.score[0], -(st.score[1] + st.score[3]));
}

TEST_F(ClaimsOnADiscard, AnswersThatAreNotOfferedAreRefused) {
    Round& r = *FRound;
    // Seat 0 made the discard, seat 2 has no winning hand and holds only two 傌, and seat 3 may not
    // run. None of these refusals uses up a seat's answer.
    EXPECT_EQ(r.apply(0, act(ActionKind::Win)), Refusal::NotOffered);
    EXPECT_EQ(r.apply(2, act(ActionKind::Win)), Refusal::NotOffered);
    EXPECT_EQ(r.apply(2, act(ActionKind::Four)), Refusal::NotOffered);
    EXPECT_EQ(r.apply(3, act(ActionKind::Run)), Refusal::NotOffered);
    // A run can name its two pieces, but the pair must be one on offer, and here that is only 俥
    // and 炮.
    EXPECT_EQ(r.apply(1, Action{.kind = ActionKind::Run, .run = {F("帥"), F("相")}}), Refusal::NotOffered);
    EXPECT_EQ(r.apply(1, discard("卒")), Refusal::WrongPhase);
    EXPECT_EQ(r.apply(1, act(ActionKind::Decline)), Refusal::None);
    // The first accepted answer is final, even though seat 1 could have won.
    EXPECT_EQ(r.apply(1, act(ActionKind::Win)), Refusal::AlreadyAnswered);
    // A seat left to the clock takes its win.
    EXPECT_EQ(r.timeoutAction(3), act(ActionKind::Win));
    EXPECT_EQ(r.timeoutAction(2), act(ActionKind::Decline));
    // A seat that has answered has nothing left for the clock to do.
    EXPECT_FALSE(r.timeoutAction(1));
}

TEST(Round, TurnRequestsThatBreakTheRulesAreRefused) {
    const HandAnalyzer a;
    Round r(a, 0,
            arrangedWall(0, {"帥仕相俥傌兵兵", "將士象車馬包卒", "車馬包將士象卒", "仕相俥傌炮炮炮"}, "卒"));
    EXPECT_EQ(r.apply(0, discard("帥")), Refusal::WrongPhase) << "the draw comes first";
    ASSERT_TRUE(r.draw());
    // The first draw has moved the round on to the Turn phase, so a second one yields no piece.
    EXPECT_FALSE(r.draw());
    EXPECT_EQ(r.apply(1, discard("將")), Refusal::NotYourTurn);
    EXPECT_EQ(r.apply(0, discard("將")), Refusal::NoSuchPiece);
    EXPECT_EQ(r.apply(0, act(ActionKind::SelfDrawnWin)), Refusal::NotWinning);
    EXPECT_EQ(r.apply(0, act(ActionKind::AddedFour)), Refusal::NotOffered);
    // Seat 0 holds two 兵, and a concealed four needs all four in the hand.
    EXPECT_EQ(r.apply(0, act(ActionKind::ConcealedFour, F("兵"))), Refusal::NoSuchPiece);
    EXPECT_EQ(r.apply(0, discard("帥", true)), Refusal::NotReadyAfter);
    // Without 卒 the hand is 帥仕相, 俥傌 and 兵兵, which waits for 炮. Throwing 帥 instead breaks the first
    // run, so the same request was refused for it.
    EXPECT_EQ(r.turnOptions().readyDiscards, (std::vector<Piece>{F("卒")}));
    EXPECT_EQ(r.checkInvariants(), "");
    // This succeeds after the row of refusals, which shows that a refused request leaves the turn
    // open.
    EXPECT_EQ(r.apply(0, discard("卒", true)), Refusal::None);
    EXPECT_TRUE(r.isReady(0));
    EXPECT_TRUE(r.lastDiscardReady());
}

// The banker declares ready waiting for 炮 and is locked from then on.
TEST(Round, AReadyHandIsLocked) {
    const HandAnalyzer a;
    Round r(a, 0,
            arrangedWall(0, {"帥仕相俥傌兵兵", "車車車馬馬將將", "士士象象仕仕相", "俥俥傌傌帥帥馬"},
                         "卒兵象卒包炮"));
    ASSERT_TRUE(r.draw());
    ASSERT_EQ(r.apply(0, discard("卒", true)), Refusal::None);
    // No other seat can use 卒, so the round skips the Claims phase.
    ASSERT_EQ(r.phase(), Phase::Draw);
    ASSERT_TRUE(r.draw());
    ASSERT_EQ(r.apply(1, discard("兵")), Refusal::None);
    // The banker holds two 兵 but takes nothing but a win.
    EXPECT_EQ(r.phase(), Phase::Draw);
    EXPECT_EQ(r.turn(), 2);
    // Four steps are enough only because neither discard can be claimed: seat 2 draws and throws
    // 象, then seat 3 does the same with 卒. A claim would add a step and leave the turn elsewhere.
    playByTimeout(r, 4); // seats 2 and 3 draw and discard
    ASSERT_EQ(r.turn(), 0);
    ASSERT_TRUE(r.draw());
    const TurnOptions o = r.turnOptions();
    EXPECT_TRUE(o.locked);
    EXPECT_TRUE(o.readyDiscards.empty());
    EXPECT_FALSE(o.selfDrawnWin);
    // A locked hand may throw only the piece it has just drawn, here 包, and 帥 belongs to the hand
    // that was declared.
    EXPECT_EQ(r.apply(0, discard("帥")), Refusal::Locked);
    EXPECT_EQ(r.apply(0, discard("包", true)), Refusal::AlreadyReady);
    EXPECT_EQ(r.timeoutAction(0), discard("包"));
    ASSERT_EQ(r.apply(0, discard("包")), Refusal::None);
    ASSERT_EQ(r.apply(1, act(ActionKind::Decline)), Refusal::None); // seat 1 could run with 包
    ASSERT_TRUE(r.draw());
    // 炮 completes 俥傌炮. Seat 0 is the only one that can claim it, so its answer alone ends the
    // round.
    ASSERT_EQ(r.apply(1, discard("炮")), Refusal::None);
    const ClaimOptions c = r.claimOptions(0);
    EXPECT_TRUE(c.win);
    EXPECT_FALSE(c.triple || c.four || !c.runs.empty());
    ASSERT_EQ(r.apply(0, act(ActionKind::Win)), Refusal::None);
    ASSERT_EQ(r.wins().size(), 1u);
    const TaiArray& t = r.wins()[0].tai;
    EXPECT_EQ(t[item::kReady], 1);
    EXPECT_EQ(t[item::kDragon], 4);
    EXPECT_EQ(t[item::kConcealed], 1);
    // Ready 1, dragon 4 and concealed 1 make 6.
    EXPECT_EQ(totalTai(t), 6);
    EXPECT_EQ(r.checkInvariants(), "");
}

TEST(Round, AConcealedFourDrawsFromTheBackAndCanBloom) {
    const HandAnalyzer a;
    Round r(a, 0,
            arrangedWall(0, {"俥俥俥帥仕相卒", "將士象車馬包卒", "車馬包將士象卒", "仕相傌傌炮炮炮"}, "俥",
                         "卒"));
    ASSERT_TRUE(r.draw());
    EXPECT_EQ(r.turnOptions().concealedFours, (std::vector<Piece>{F("俥")}));
    // The four 俥 leave 帥仕相 and a single 卒, so the 卒 laid at the back of the wall completes the
    // pair.
    ASSERT_EQ(r.apply(0, act(ActionKind::ConcealedFour)), Refusal::None);
    EXPECT_EQ(r.hand(0).melds[0], (Meld{MeldType::ConcealedFour, P("俥俥俥俥")}));
    ASSERT_EQ(r.phase(), Phase::Draw);
    EXPECT_TRUE(r.drawFromBack());
    const auto d = r.draw();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->fromBack);
    EXPECT_EQ(d->piece, F("卒"));
    // The replacement shortens the wall from the back, from 56 to 55, while the front stays at 29
    // after the one ordinary draw.
    EXPECT_EQ(r.wall().end(), 55);
    EXPECT_EQ(r.wall().front(), 29);
    EXPECT_EQ(r.checkInvariants(), "");
    ASSERT_EQ(r.apply(0, act(ActionKind::SelfDrawnWin)), Refusal::None);
    const TaiArray& t = r.wins()[0].tai;
    EXPECT_EQ(t[item::kFourReplacement], 2);
    EXPECT_EQ(t[item::kConcealedSelfDrawn], 3) << "a concealed four keeps the hand concealed";
    EXPECT_EQ(t[item::kHeavenlyWin], 0) << "the four came before the win";
    EXPECT_EQ(totalTai(t), 5);
}

TEST(Round, AnAddedFourTakesTheDrawnPieceOntoTheTriple) {
    const HandAnalyzer a;
    Round r(a, 0,
            arrangedWall(0, {"俥俥傌傌炮炮卒", "兵兵仕仕相相帥", "車車馬馬包包象", "士士象象卒卒馬"},
                         "兵帥帥俥兵"));
    ASSERT_TRUE(r.draw());
    ASSERT_EQ(r.apply(0, discard("兵")), Refusal::None);
    // The claim takes the place of seat 1's draw, so the next piece of the wall, 帥, goes to seat
    // 2.
    ASSERT_EQ(r.apply(1, act(ActionKind::Triple)), Refusal::None);
    ASSERT_EQ(r.turn(), 1);
    ASSERT_EQ(r.apply(1, discard("相")), Refusal::None);
    // Three seats take two steps each, as nobody can claim what they throw. The last 兵 is then the
    // fifth piece drawn and falls to seat 1.
    playByTimeout(r, 6); // seats 2, 3 and 0 draw and discard
    ASSERT_EQ(r.turn(), 1);
    ASSERT_TRUE(r.draw());
    EXPECT_TRUE(r.turnOptions().addedFour);
    ASSERT_EQ(r.apply(1, act(ActionKind::AddedFour)), Refusal::None);
    // The four replaces the triple in the same place and does not become a second meld.
    EXPECT_EQ(r.hand(1).melds[0], (Meld{MeldType::OpenFour, P("兵兵兵兵")}));
    EXPECT_EQ(r.phase(), Phase::Draw);
    EXPECT_TRUE(r.drawFromBack());
    EXPECT_EQ(r.checkInvariants(), "");
}

TEST(Round, WinsOnTheDealtHandAndOnTheFirstDraw) {
    const HandAnalyzer a;
    Round heaven(
        a, 0,
        arrangedWall(0, {"帥仕相俥傌炮兵", "將士象車馬包卒", "車馬包將士象卒", "仕相俥傌炮炮炮"}, "兵"));
    ASSERT_TRUE(heaven.draw());
    ASSERT_EQ(heaven.apply(0, act(ActionKind::SelfDrawnWin)), Refusal::None);
    EXPECT_EQ(heaven.wins()[0].tai[item::kHeavenlyWin], 8);
    // The drawn 兵 makes two red runs and a pair of soldiers, which gives 8 + 4 = 12.
    EXPECT_EQ(totalTai(heaven.wins()[0].tai), 12) << "天胡 and 一條龍, nothing for 門清自摸";
    EXPECT_TRUE(heaven.bankerWon());

    Round earth(
        a, 0,
        arrangedWall(0, {"車車馬馬包包象", "帥仕相俥傌炮兵", "將士將士卒兵兵", "仕相俥傌卒卒卒"}, "象兵"));
    ASSERT_TRUE(earth.draw());
    ASSERT_EQ(earth.apply(0, discard("象")), Refusal::None);
    // Seat 2 holds 將士 and could run with 象, but only seat 1 sits next, so no claim comes before
    // its first draw.
    ASSERT_EQ(earth.phase(), Phase::Draw);
    ASSERT_TRUE(earth.draw());
    ASSERT_EQ(earth.apply(1, act(ActionKind::SelfDrawnWin)), Refusal::None);
    EXPECT_EQ(earth.wins()[0].tai[item::kEarthlyWin], 4);
    EXPECT_EQ(totalTai(earth.wins()[0].tai), 8);
    EXPECT_FALSE(earth.bankerWon());
    const Settlement s = earth.settle(0, 100);
    // For 8 台 at 100 each, two seats pay 900, which is one unit more than the 台 alone. The banker
    // counts 1 台 more and pays 1000, so the winner gets 2800.
    EXPECT_EQ(s.score[1], 900 + 900 + 1000);
    EXPECT_EQ(s.score[0], -1000);
    EXPECT_EQ(s.bankerTai[0], (std::array<int, 2>{1, 0}));

    // The banker's concealed four is no claim: the first draw still counts.
    Round afterFour(a, 0,
                    arrangedWall(0, {"車車車馬馬包包", "帥仕相俥傌炮兵", "將士將士卒兵兵", "仕相俥傌卒卒卒"},
                                 "車兵", "象"));
    ASSERT_TRUE(afterFour.draw());
    ASSERT_EQ(afterFour.apply(0, act(ActionKind::ConcealedFour, F("車"))), Refusal::None);
    // This draw takes 象 from the back as the replacement for the four, which leaves 兵 at the front
    // for seat 1.
    ASSERT_TRUE(afterFour.draw());
    ASSERT_EQ(afterFour.apply(0, discard("象")), Refusal::None);
    ASSERT_TRUE(afterFour.draw());
    ASSERT_EQ(afterFour.apply(1, act(ActionKind::SelfDrawnWin)), Refusal::None);
    EXPECT_EQ(afterFour.wins()[0].tai[item::kEarthlyWin], 4);
}

TEST(Round, TheLastDiscardMayOnlyBeWonAndOtherwiseTheRoundIsDrawn) {
    const HandAnalyzer a;
    int drawn = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Random random(seed);
        // The remainder by 4 lets each seat be the banker in ten of the forty rounds.
        Round r(a, static_cast<int>(seed % 4), random);
        // The limit turns a round that never ends into a failed test instead of a hang.
        for (int step = 0; step < 1000 && !r.isOver(); ++step) {
            if (r.phase() == Phase::Claims && r.wall().empty()) {
                for (int s = 0; s < kSeats; ++s) {
                    const ClaimOptions o = r.claimOptions(s);
                    ASSERT_FALSE(o.triple || o.four || !o.runs.empty()) << "seed " << seed;
                }
            }
            // One step at a time, so that the claims on the last discard can be looked at before
            // they are answered.
            playByTimeout(r, 1);
        }
        ASSERT_TRUE(r.isOver()) << "seed " << seed;
        if (r.isDrawnRound()) {
            ++drawn;
            EXPECT_TRUE(r.wall().empty());
            // A drawn round pays nothing, even when the banker has stayed three times.
            EXPECT_TRUE(r.settle(3, 100).payments.empty());
        } else if (r.wall().empty() && !r.wins()[0].selfDrawn()) {
            EXPECT_EQ(r.wins()[0].tai[item::kLastDiscard], 1);
        }
    }
    // Without at least one drawn round among the seeds, the checks for it above would never have
    // run.
    EXPECT_GT(drawn, 0);
}
