#pragma once

#include "server/rules/HandAnalyzer.h"
#include "server/rules/Random.h"
#include "server/rules/Scorer.h"
#include "server/rules/Settlement.h"
#include "server/rules/Wall.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server::rules {

// What the round waits for: the seat in turn to draw, the seat in turn to
// act, the answers to a discard, or nothing more.
enum class Phase { Draw, Turn, Claims, Over };

enum class ActionKind {
    Discard,       // piece, optionally with a ready declaration
    ConcealedFour, // piece, or 0 to take the first possible
    AddedFour,     // the drawn piece onto an own exposed triple
    SelfDrawnWin,
    Win,    // claim the discard to win
    Four,   // claim the discard for an open four
    Triple, // claim the discard for a triple
    Run,    // claim the discard for a run, with the two held pieces (or none for the first possible)
    Decline,
};

struct Action {
    ActionKind kind = ActionKind::Decline;
    Piece piece = 0;
    bool ready = false;
    Pair run{};
    bool operator==(const Action&) const = default;
};

enum class Refusal {
    None,
    WrongPhase,
    NotYourTurn,
    NoSuchPiece,
    Locked,
    NotReadyAfter,
    AlreadyReady,
    NoMeldSlot,
    WallEmpty,
    NotWinning,
    NotOffered,
    AlreadyAnswered,
};

const char* refusalText(Refusal r);

// What the seat in turn may do (the `Can_` flags of its turn).
struct TurnOptions {
    bool selfDrawnWin = false;
    std::vector<Piece> concealedFours;
    bool addedFour = false;
    // The discards that leave a ready hand, offered with a ready declaration.
    std::vector<Piece> readyDiscards;
    // Declared ready: only a win, a concealed four or the drawn piece's discard.
    bool locked = false;
};

// What a seat may claim on the discard.
struct ClaimOptions {
    bool win = false;
    bool four = false;
    bool triple = false;
    std::vector<Pair> runs;
    bool any() const { return win || four || triple || !runs.empty(); }
};

struct DrawResult {
    Piece piece = 0;
    bool fromBack = false;
};

// One round at the table, driven by calls: the seat in turn draws, then
// discards or declares; the other seats answer a discard; the round ends
// with its winners or as a drawn round. Every request, a person's or a
// computer player's, goes through `apply`.
class Round {
public:
    Round(HandAnalyzer analyzer, int banker, Random& random);
    // A round on an arranged wall (and dice), dealt from its front.
    Round(HandAnalyzer analyzer, int banker, Wall wall, std::array<int, 3> dice = {0, 0, 0});

    // The draw that is due: from the front, or from the back after a four.
    std::optional<DrawResult> draw();
    Refusal apply(int seat, const Action& action);

    // The choice for a seat that lets its time run out: a win is taken, a
    // claim declined, the drawn piece (or, after a claim, the last) discarded.
    std::optional<Action> timeoutAction(int seat) const;

    TurnOptions turnOptions() const;
    ClaimOptions claimOptions(int seat) const;
    // Seats that still have to answer the discard.
    std::vector<int> pendingClaims() const;

    Phase phase() const { return FPhase; }
    int banker() const { return FBanker; }
    int turn() const { return FTurn; }
    bool drawFromBack() const { return FFromBack; }
    const std::array<int, 3>& dice() const { return FDice; }
    const Wall& wall() const { return FWall; }
    const Hand& hand(int seat) const { return FSeats[seat].hand; }
    // The last held piece is the one just drawn (`HandPa`).
    bool holdsDrawnPiece(int seat) const { return FSeats[seat].drawn; }
    bool isReady(int seat) const { return FSeats[seat].ready; }
    const std::vector<Piece>& sea() const { return FSea; }
    Piece lastDiscard() const { return FDiscard; }
    int discarder() const { return FDiscarder; }
    bool lastDiscardReady() const { return FDiscardReady; }

    bool isOver() const { return FPhase == Phase::Over; }
    bool isDrawnRound() const { return isOver() && FWins.empty(); }
    const std::vector<Win>& wins() const { return FWins; }
    bool bankerWon() const;
    Settlement settle(int consecutive, std::int64_t baseBet) const;

    const HandAnalyzer& analyzer() const { return FAnalyzer; }

    // Empty while every invariant holds; otherwise what is wrong.
    std::string checkInvariants() const;

private:
    struct Seat {
        Hand hand;
        bool drawn = false; // holds the piece just drawn
        bool extra = false; // holds one piece over the waiting size
        bool ready = false;
        int draws = 0;
        int discards = 0;
        bool fromBack = false; // the turn began with a draw from the back
    };

    void deal();
    Refusal applyTurn(int seat, const Action& a);
    Refusal applyClaim(int seat, const Action& a);
    Refusal discard(int seat, Piece p, bool ready);
    Refusal concealedFour(int seat, Piece p);
    Refusal addedFour(int seat);
    Refusal selfDrawnWin(int seat);
    void openClaims();
    void resolveClaims();
    void passTurn();
    void takeFromSea();
    void finishWith(std::vector<Win> wins);
    std::vector<Piece> concealedFourChoices(int seat) const;
    std::vector<Piece> readyDiscards(int seat) const;
    bool keepsWaits(int seat, Piece four) const;
    int totalDiscards() const;

    HandAnalyzer FAnalyzer;
    int FBanker;
    Wall FWall;
    std::array<int, 3> FDice{};
    std::array<Seat, kSeats> FSeats{};
    std::vector<Piece> FSea;
    Phase FPhase = Phase::Draw;
    int FTurn = 0;
    bool FFromBack = false;
    bool FClaimMade = false; // a discard was claimed this round
    Piece FDiscard = 0;
    int FDiscarder = -1;
    bool FDiscardReady = false;
    std::array<ClaimOptions, kSeats> FOffers{};
    std::array<std::optional<Action>, kSeats> FAnswers{};
    std::vector<Win> FWins;
};

} // namespace server::rules
