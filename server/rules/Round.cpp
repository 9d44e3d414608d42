/*
 * Runs one round as a state machine: draw() moves Draw to Turn, and an accepted action in apply()
 * moves on to Claims, back to Draw, or to Over. A discard is offered to the other seats, whose
 * answers are stored until the last one arrives and are then settled together. A four sends the
 * same seat back to Draw for a piece from the back of the wall. The seats, wall and sea share one
 * set of pieces, so each move takes a piece from one place and puts it in another. A refused
 * action changes nothing, because the checks come before the first change.
 */
#include "server/rules/Round.h"

#include <algorithm>

namespace server::rules {

namespace {

int countOf(const std::vector<Piece>& v, Piece p) {
    return static_cast<int>(std::count(v.begin(), v.end(), p));
}

void removeOne(std::vector<Piece>& v, Piece p) {
    removeCopies(v, p, 1);
}

// Between turns a hand is kept in ascending order. draw() appends without sorting, so while
// `drawn` is set the last piece is the one just drawn, and several methods read it with back().
void sortHand(std::vector<Piece>& v) {
    std::sort(v.begin(), v.end());
}

bool isValidMeld(const HandAnalyzer& a, const Meld& m) {
    const auto& p = m.pieces;
    // The empty test comes first so that p[0] is not read from an empty meld. The size tests below
    // guard the indexing in the same way.
    const bool alike = !p.empty() && std::all_of(p.begin(), p.end(), [&](Piece x) { return x == p[0]; });
    switch (m.type) {
    case MeldType::Run:
        return p.size() == 3 && a.isRun(p[0], p[1], p[2]);
    case MeldType::Triple:
        return p.size() == 3 && alike && isPiece(p[0]);
    case MeldType::OpenFour:
    case MeldType::ConcealedFour:
        return p.size() == 4 && alike && isPiece(p[0]);
    case MeldType::None:
        break;
    }
    return false;
}

} // namespace

const char* refusalText(Refusal r) {
    switch (r) {
    case Refusal::None:
        return "accepted";
    case Refusal::WrongPhase:
        return "not now";
    case Refusal::NotYourTurn:
        return "not this seat's turn";
    case Refusal::NoSuchPiece:
        return "the hand holds no such piece";
    case Refusal::Locked:
        return "the hand is locked by its ready declaration";
    case Refusal::NotReadyAfter:
        return "that discard leaves no ready hand";
    case Refusal::AlreadyReady:
        return "ready was declared already";
    case Refusal::NoMeldSlot:
        return "both meld places are taken";
    case Refusal::WallEmpty:
        return "the wall is empty";
    case Refusal::NotWinning:
        return "the hand is not a win";
    case Refusal::NotOffered:
        return "not offered";
    case Refusal::AlreadyAnswered:
        return "answered already";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "unknown";
}

// The wall is shuffled in the initialiser list and the dice are rolled after it, so both come from
// one random sequence in a fixed order; swapping them would change the game a seed gives. The
// banker must be 0..3, because deal() stores it in FTurn, which indexes FSeats unwrapped.
Round::Round(HandAnalyzer analyzer, int banker, Random& random)
    : FAnalyzer(std::move(analyzer)), FBanker(banker), FWall(Wall::shuffled(random)) {
    for (int& d : FDice) {
        // Gives 0..5, not the 1..6 of a die's faces.
        d = static_cast<int>(random.below(6));
    }
    deal();
}

// The arranged wall must hold at least 28 pieces, four seats times seven, because deal()
// dereferences each draw without testing it.
Round::Round(HandAnalyzer analyzer, int banker, Wall wall, std::array<int, 3> dice)
    : FAnalyzer(std::move(analyzer)), FBanker(banker), FWall(std::move(wall)), FDice(dice) {
    deal();
}

void Round::deal() {
    // Seven pieces each from the front, the banker first; the banker then draws first.
    for (int k = 0; k < kSeats; ++k) {
        Seat& s = FSeats[(FBanker + k) % kSeats];
        for (int i = 0; i < kDealt; ++i) {
            s.hand.concealed.push_back(*FWall.drawFront());
        }
        sortHand(s.hand.concealed);
    }
    FTurn = FBanker;
    FPhase = Phase::Draw;
}

std::optional<DrawResult> Round::draw() {
    if (FPhase != Phase::Draw) {
        return std::nullopt;
    }
    const bool back = FFromBack;
    const std::optional<Piece> p = back ? FWall.drawBack() : FWall.drawFront();
    if (!p) {
        // With no piece left to draw, the round ends without a winner.
        finishWith({});
        return std::nullopt;
    }
    Seat& s = FSeats[FTurn];
    // Left unsorted on purpose: the drawn piece has to stay last until the seat discards or
    // declares.
    s.hand.concealed.push_back(*p);
    s.drawn = s.extra = true;
    s.fromBack = back;
    ++s.draws;
    FFromBack = false;
    FPhase = Phase::Turn;
    return DrawResult{*p, back};
}

Refusal Round::apply(int seat, const Action& action) {
    // Keeps the seat a valid index for everything called from here; the private handlers do not
    // test it again.
    if (seat < 0 || seat >= kSeats) {
        return Refusal::NotYourTurn;
    }
    switch (FPhase) {
    case Phase::Turn:
        return applyTurn(seat, action);
    case Phase::Claims:
        return applyClaim(seat, action);
    case Phase::Draw:
    case Phase::Over:
        break;
    }
    return Refusal::WrongPhase;
}

Refusal Round::applyTurn(int seat, const Action& a) {
    if (seat != FTurn) {
        return Refusal::NotYourTurn;
    }
    switch (a.kind) {
    case ActionKind::Discard:
        return discard(seat, a.piece, a.ready);
    case ActionKind::ConcealedFour:
        return concealedFour(seat, a.piece);
    case ActionKind::AddedFour:
        return addedFour(seat);
    case ActionKind::SelfDrawnWin:
        return selfDrawnWin(seat);
    default:
        return Refusal::WrongPhase;
    }
}

Refusal Round::discard(int seat, Piece p, bool ready) {
    Seat& s = FSeats[seat];
    auto& held = s.hand.concealed;
    if (countOf(held, p) == 0) {
        return Refusal::NoSuchPiece;
    }
    // A ready hand may only throw back the piece it has just drawn, and may not declare twice.
    // With 3 drawn last, discarding 3 passes, discarding a held 5 is Locked, and any discard with
    // `ready` set is AlreadyReady.
    if (s.ready && (ready || !s.drawn || held.back() != p)) {
        return ready ? Refusal::AlreadyReady : Refusal::Locked;
    }
    if (ready) {
        const auto choices = readyDiscards(seat);
        if (std::find(choices.begin(), choices.end(), p) == choices.end()) {
            return Refusal::NotReadyAfter;
        }
    }
    if (s.drawn && held.back() == p) {
        held.pop_back();
    } else {
        removeOne(held, p);
    }
    // Merges a drawn piece that was kept into the hand, so that the next draw is again the only
    // piece out of order.
    sortHand(held);
    s.drawn = s.extra = false;
    s.ready = s.ready || ready;
    ++s.discards;
    FSea.push_back(p);
    FDiscard = p;
    FDiscarder = seat;
    FDiscardReady = ready;
    openClaims();
    return Refusal::None;
}

std::vector<Piece> Round::concealedFourChoices(int seat) const {
    const Seat& s = FSeats[seat];
    std::vector<Piece> out;
    // A four uses a meld place and needs a replacement from the wall. A ready hand must also have
    // just drawn, because keepsWaits() drops the last piece as the drawn one.
    if (s.hand.melds.size() >= kMeldSlots || FWall.empty() || (s.ready && !s.drawn)) {
        return out;
    }
    for (Piece p = 1; p <= kKinds; ++p) {
        if (countOf(s.hand.concealed, p) == kCopies && (!s.ready || keepsWaits(seat, p))) {
            out.push_back(p);
        }
    }
    return out;
}

// A ready hand may declare a four only when its waits stay as they were.
bool Round::keepsWaits(int seat, Piece four) const {
    const Seat& s = FSeats[seat];
    // Compares the waits without the drawn piece to the waits after the four. With no melds the
    // hand holds 8: `before` has 7 pieces, while `after` has 4 and one meld, so both are one piece
    // short of a win.
    Hand before = s.hand;
    before.concealed.pop_back();
    Hand after = s.hand;
    removeCopies(after.concealed, four, kCopies);
    after.melds.push_back({MeldType::ConcealedFour, {four, four, four, four}});
    return FAnalyzer.waits(before) == FAnalyzer.waits(after);
}

std::vector<Piece> Round::readyDiscards(int seat) const {
    const Seat& s = FSeats[seat];
    std::vector<Piece> out;
    // Only a hand with one piece over can discard down to the waiting size, such as from 8 to 7
    // with no melds. Each code is tried once however many copies are held, so the result is
    // ascending without duplicates.
    if (s.ready || !s.extra) {
        return out;
    }
    for (Piece p = 1; p <= kKinds; ++p) {
        if (countOf(s.hand.concealed, p) > 0) {
            Hand h = s.hand;
            removeOne(h.concealed, p);
            if (FAnalyzer.isReady(h)) {
                out.push_back(p);
            }
        }
    }
    return out;
}

Refusal Round::concealedFour(int seat, Piece p) {
    Seat& s = FSeats[seat];
    // These two cases are tested ahead of the choices, which would come back empty for both, so
    // that the caller gets the exact reason.
    if (s.hand.melds.size() >= kMeldSlots) {
        return Refusal::NoMeldSlot;
    }
    if (FWall.empty()) {
        return Refusal::WallEmpty;
    }
    const auto choices = concealedFourChoices(seat);
    // A piece of 0 asks for the first possible four, which is the lowest code because the choices
    // are ascending.
    if (p == 0 && !choices.empty()) {
        p = choices.front();
    }
    if (std::find(choices.begin(), choices.end(), p) == choices.end()) {
        return s.ready && countOf(s.hand.concealed, p) == kCopies ? Refusal::Locked : Refusal::NoSuchPiece;
    }
    removeCopies(s.hand.concealed, p, kCopies);
    sortHand(s.hand.concealed);
    s.hand.melds.push_back({MeldType::ConcealedFour, {p, p, p, p}});
    s.drawn = s.extra = false;
    // FTurn stays as it is, so the same seat makes the replacement draw. Four pieces left and the
    // meld counts as three, so a hand of 8 is now 4, the waiting size for one meld.
    FFromBack = true;
    FPhase = Phase::Draw;
    return Refusal::None;
}

Refusal Round::addedFour(int seat) {
    Seat& s = FSeats[seat];
    if (s.ready) {
        return Refusal::Locked;
    }
    // Only the piece just drawn can be added, so a seat that has claimed and not drawn is refused.
    // No meld place is tested, since the triple already has one.
    if (!s.drawn) {
        return Refusal::NotOffered;
    }
    if (FWall.empty()) {
        return Refusal::WallEmpty;
    }
    const Piece p = s.hand.concealed.back();
    auto meld = std::find_if(s.hand.melds.begin(), s.hand.melds.end(),
                             [&](const Meld& m) { return m.type == MeldType::Triple && m.pieces[0] == p; });
    if (meld == s.hand.melds.end()) {
        return Refusal::NotOffered;
    }
    s.hand.concealed.pop_back();
    meld->type = MeldType::OpenFour;
    meld->pieces.push_back(p);
    s.drawn = s.extra = false;
    FFromBack = true;
    FPhase = Phase::Draw;
    return Refusal::None;
}

int Round::totalDiscards() const {
    int n = 0;
    for (const Seat& s : FSeats) {
        n += s.discards;
    }
    return n;
}

Refusal Round::selfDrawnWin(int seat) {
    const Seat& s = FSeats[seat];
    if (!s.drawn) {
        return Refusal::NotOffered;
    }
    WinContext ctx;
    ctx.selfDrawn = true;
    // The dealt hand and the first draw: a four would have brought a second draw.
    ctx.dealtHand = seat == FBanker && s.draws == 1 && totalDiscards() == 0;
    // Any claim taken earlier in the round cancels this, whichever seat made it. A concealed four
    // of the seat's own does too, through its second draw.
    ctx.firstDraw = seat != FBanker && s.draws == 1 && !FClaimMade;
    ctx.replacementDraw = s.fromBack;
    ctx.wallEmpty = FWall.empty();
    ctx.readyDeclared = s.ready;
    const std::optional<Score> score = Scorer(FAnalyzer).score(s.hand, ctx);
    if (!score) {
        return Refusal::NotWinning;
    }
    // The -1 stands where a claimed win carries the discarder's seat: nobody discarded this piece.
    finishWith({Win{seat, -1, score->tai}});
    return Refusal::None;
}

// Rebuilds the offers and answers of all four seats, the discarder's being empty, so nothing from
// the previous discard remains. When no seat can claim, play passes on at once without entering
// Claims.
void Round::openClaims() {
    FAnswers = {};
    bool any = false;
    for (int seat = 0; seat < kSeats; ++seat) {
        ClaimOptions o;
        const Seat& s = FSeats[seat];
        if (seat != FDiscarder) {
            o.win = FAnalyzer.isWinningWith(s.hand, FDiscard);
            // The last discard may only be won; a ready hand takes nothing but a win.
            if (!FWall.empty() && !s.ready && s.hand.melds.size() < kMeldSlots) {
                const int n = countOf(s.hand.concealed, FDiscard);
                // The discard supplies the last piece, so two held copies make a triple and three
                // make a four. A seat with three is offered both.
                o.triple = n >= 2;
                o.four = n >= 3;
                // Only the next seat may take a run; after seat 3 that is (3 + 1) % 4 = 0.
                if (seat == (FDiscarder + 1) % kSeats) {
                    o.runs = FAnalyzer.runPartners(s.hand.concealed, FDiscard);
                }
            }
        }
        any = any || o.any();
        FOffers[seat] = std::move(o);
    }
    if (any) {
        FPhase = Phase::Claims;
    } else {
        passTurn();
    }
}

ClaimOptions Round::claimOptions(int seat) const {
    if (FPhase != Phase::Claims || seat < 0 || seat >= kSeats) {
        return {};
    }
    return FOffers[seat];
}

std::vector<int> Round::pendingClaims() const {
    std::vector<int> out;
    if (FPhase != Phase::Claims) {
        return out;
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        if (FOffers[seat].any() && !FAnswers[seat]) {
            out.push_back(seat);
        }
    }
    return out;
}

// Checks the answer against the stored offer and records it without touching any hand. An answer
// is final, and the last one due triggers resolveClaims().
Refusal Round::applyClaim(int seat, const Action& a) {
    const ClaimOptions& o = FOffers[seat];
    if (!o.any()) {
        return Refusal::NotOffered;
    }
    if (FAnswers[seat]) {
        return Refusal::AlreadyAnswered;
    }
    Action answer = a;
    switch (a.kind) {
    case ActionKind::Win:
        if (!o.win) {
            return Refusal::NotOffered;
        }
        break;
    case ActionKind::Four:
        if (!o.four) {
            return Refusal::NotOffered;
        }
        break;
    case ActionKind::Triple:
        if (!o.triple) {
            return Refusal::NotOffered;
        }
        break;
    case ActionKind::Run: {
        if (o.runs.empty()) {
            return Refusal::NotOffered;
        }
        Pair want = a.run;
        // The pair is compared in ascending order, so {6, 5} is looked up as {5, 6}. A pair left
        // at {0, 0} takes the first run offered.
        std::sort(want.begin(), want.end());
        if (want == Pair{0, 0}) {
            want = o.runs.front();
        }
        if (std::find(o.runs.begin(), o.runs.end(), want) == o.runs.end()) {
            return Refusal::NotOffered;
        }
        answer.run = want;
        break;
    }
    case ActionKind::Decline:
        break;
    default:
        return Refusal::WrongPhase;
    }
    FAnswers[seat] = answer;
    if (pendingClaims().empty()) {
        resolveClaims();
    }
    return Refusal::None;
}

// The claimed discard is the last piece of the sea, as discard() puts it there just before claims
// open. Without this step it would be counted both in the sea and in the claimer's hand.
void Round::takeFromSea() {
    if (!FSea.empty()) {
        FSea.pop_back();
    }
}

// Win before four or triple before run; among equal claims the seat nearest
// after the discarder.
void Round::resolveClaims() {
    std::vector<int> order;
    for (int k = 1; k < kSeats; ++k) {
        order.push_back((FDiscarder + k) % kSeats);
    }
    const auto answered = [&](int seat, ActionKind kind) {
        return FAnswers[seat] && FAnswers[seat]->kind == kind;
    };

    std::vector<Win> wins;
    for (int seat : order) {
        if (!answered(seat, ActionKind::Win) || (!wins.empty() && !FAnalyzer.settings().severalWinners)) {
            continue;
        }
        const Seat& s = FSeats[seat];
        Hand h = s.hand;
        h.concealed.push_back(FDiscard);
        WinContext ctx;
        // discard() has already counted this discard, so 1 means it is the discarder's first.
        ctx.firstGoRound = !FClaimMade && FSeats[FDiscarder].discards == 1;
        ctx.wallEmpty = FWall.empty();
        ctx.readyDeclared = s.ready;
        if (const std::optional<Score> score = Scorer(FAnalyzer).score(h, ctx)) {
            wins.push_back(Win{seat, FDiscarder, score->tai});
        }
    }
    if (!wins.empty()) {
        // The nearest winner takes the piece; it is shown as the last one held.
        takeFromSea();
        // With several winners only the nearest gets the actual piece, which keeps four copies of
        // each code. Setting both flags accounts for the extra piece in the hand size.
        Seat& first = FSeats[wins.front().seat];
        first.hand.concealed.push_back(FDiscard);
        first.drawn = first.extra = true;
        finishWith(std::move(wins));
        return;
    }

    int claimer = -1;
    for (int seat : order) {
        // With four copies of a code, one is the discard and a claimer holds at least two of the
        // other three, so two seats cannot both qualify.
        if (claimer < 0 && (answered(seat, ActionKind::Four) || answered(seat, ActionKind::Triple))) {
            claimer = seat;
        }
    }
    if (claimer < 0 && answered(order.front(), ActionKind::Run)) {
        claimer = order.front();
    }
    if (claimer < 0) {
        passTurn();
        return;
    }

    const Action& a = *FAnswers[claimer];
    Seat& s = FSeats[claimer];
    const Piece p = FDiscard;
    takeFromSea();
    FClaimMade = true;
    FTurn = claimer;
    s.drawn = false;
    s.fromBack = false;
    if (a.kind == ActionKind::Four) {
        // Three held pieces join the discard, leaving a hand of 7 with 4, the waiting size for one
        // meld. The claimer therefore draws from the back before it may discard.
        removeCopies(s.hand.concealed, p, 3);
        s.hand.melds.push_back({MeldType::OpenFour, {p, p, p, p}});
        s.extra = false;
        FFromBack = true;
        FPhase = Phase::Draw;
        return;
    }
    if (a.kind == ActionKind::Triple) {
        removeCopies(s.hand.concealed, p, 2);
        s.hand.melds.push_back({MeldType::Triple, {p, p, p}});
    } else {
        removeOne(s.hand.concealed, a.run[0]);
        removeOne(s.hand.concealed, a.run[1]);
        std::vector<Piece> run = {p, a.run[0], a.run[1]};
        sortHand(run);
        s.hand.melds.push_back({MeldType::Run, run});
    }
    // A claimer does not draw: it discards next.
    s.extra = true;
    FPhase = Phase::Turn;
}

// Play goes on from the discarder, not from FTurn, to the next seat. An empty wall ends the round
// here, after the last discard has had its chance to be won.
void Round::passTurn() {
    if (FWall.empty()) {
        finishWith({});
        return;
    }
    FTurn = (FDiscarder + 1) % kSeats;
    FFromBack = false;
    FPhase = Phase::Draw;
}

void Round::finishWith(std::vector<Win> wins) {
    FWins = std::move(wins);
    FPhase = Phase::Over;
}

TurnOptions Round::turnOptions() const {
    TurnOptions o;
    if (FPhase != Phase::Turn) {
        return o;
    }
    const Seat& s = FSeats[FTurn];
    o.locked = s.ready;
    o.selfDrawnWin = s.drawn && FAnalyzer.isWinning(s.hand);
    o.concealedFours = concealedFourChoices(FTurn);
    // Same conditions as addedFour(), so the option shown matches what that call accepts.
    if (!s.ready && s.drawn && !FWall.empty()) {
        const Piece p = s.hand.concealed.back();
        o.addedFour = std::any_of(s.hand.melds.begin(), s.hand.melds.end(), [&](const Meld& m) {
            return m.type == MeldType::Triple && m.pieces[0] == p;
        });
    }
    o.readyDiscards = readyDiscards(FTurn);
    return o;
}

// Only proposes an action; the caller has to pass it to apply(). The last held piece is the drawn
// one when there is one, so the discard is also allowed to a locked hand.
std::optional<Action> Round::timeoutAction(int seat) const {
    if (FPhase == Phase::Turn && seat == FTurn) {
        if (turnOptions().selfDrawnWin) {
            return Action{.kind = ActionKind::SelfDrawnWin};
        }
        return Action{.kind = ActionKind::Discard, .piece = FSeats[seat].hand.concealed.back()};
    }
    if (FPhase == Phase::Claims && seat >= 0 && seat < kSeats && FOffers[seat].any() && !FAnswers[seat]) {
        return Action{.kind = FOffers[seat].win ? ActionKind::Win : ActionKind::Decline};
    }
    return std::nullopt;
}

bool Round::bankerWon() const {
    return std::any_of(FWins.begin(), FWins.end(), [&](const Win& w) { return w.seat == FBanker; });
}

Settlement Round::settle(int consecutive, std::int64_t baseBet) const {
    return Settlement::of(FWins, FBanker, consecutive, baseBet);
}

std::string Round::checkInvariants() const {
    Counts c = countsOf(FWall.rest());
    const auto add = [&](const std::vector<Piece>& v) {
        for (Piece p : v) {
            if (isPiece(p)) {
                ++c[p];
            }
        }
    };
    add(FSea);
    for (int seat = 0; seat < kSeats; ++seat) {
        const Seat& s = FSeats[seat];
        add(s.hand.concealed);
        // Must come before the size sum below, which is unsigned: a third meld would make 7 - 9
        // wrap round to a huge number.
        if (s.hand.melds.size() > kMeldSlots) {
            return "seat " + std::to_string(seat) + " has more than two melds";
        }
        for (const Meld& m : s.hand.melds) {
            add(m.pieces);
            if (!isValidMeld(FAnalyzer, m)) {
                return "seat " + std::to_string(seat) + " has a broken meld";
            }
        }
        // A four counts as three like any other meld, because its fourth piece is replaced by a
        // draw. One meld during the seat's turn gives 7 - 3 + 1 = 5.
        const std::size_t want = kDealt - 3 * s.hand.melds.size() + (s.extra ? 1 : 0);
        if (s.hand.concealed.size() != want) {
            return "seat " + std::to_string(seat) + " holds " + std::to_string(s.hand.concealed.size()) +
                   " pieces, expected " + std::to_string(want);
        }
        if (s.drawn && !s.extra) {
            return "seat " + std::to_string(seat) + " holds a drawn piece it has no room for";
        }
    }
    // Wall, sea, hands and melds together must hold each code exactly four times. Invalid codes
    // were skipped in the count, so one that replaced a real piece shows up here as a missing
    // copy.
    for (Piece p = 1; p <= kKinds; ++p) {
        if (c[p] != kCopies) {
            return "code " + std::to_string(p) + " appears " + std::to_string(c[p]) + " times";
        }
    }
    if (FWall.front() > FWall.end()) {
        return "the front of the wall passed its end";
    }
    if (FWall.front() < kSeats * kDealt) {
        return "the deal left pieces in the wall";
    }
    return {};
}

} // namespace server::rules
