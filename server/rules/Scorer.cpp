/*
 * Prices a winning hand. The analyzer supplies every reading of the hand, each reading is scored
 * on its own, and the one with the highest total is returned together with its shape. Scoring runs
 * in a fixed order: one flag per item is set from the pieces, the melds and the circumstances of
 * the win, then the exclusions clear flags that another item replaces, and only then do the
 * remaining flags become 台.
 */
#include "server/rules/Scorer.h"

#include <algorithm>

namespace server::rules {

namespace {

// The melds of a WinShape must not be added here: they are read from the concealed pieces, which
// are already in the list, and would count twice.
std::vector<Piece> allPieces(const Hand& hand) {
    std::vector<Piece> all = hand.concealed;
    for (const Meld& m : hand.melds) {
        all.insert(all.end(), m.pieces.begin(), m.pieces.end());
    }
    return all;
}

std::vector<Piece> sorted(std::vector<Piece> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// 帥仕相 + 俥傌炮 + 兵兵, or the same in black.
bool isDragon(const std::vector<Meld>& melds, const WinShape& shape) {
    if (shape.fourPairs || melds.size() != 2 || shape.pairs.size() != 1) {
        return false;
    }
    std::vector<std::vector<Piece>> runs;
    for (const Meld& m : melds) {
        if (m.type != MeldType::Run) {
            return false;
        }
        runs.push_back(sorted(m.pieces));
    }
    // Sorting inside each run and then between the runs makes the comparison independent of the
    // order of declaration: {g + 4, g + 3, g + 5} declared before {g, g + 1, g + 2} still matches.
    std::sort(runs.begin(), runs.end());
    for (Piece g : {kRedGeneral, kBlackGeneral}) {
        const std::vector<std::vector<Piece>> want = {{g, g + 1, g + 2}, {g + 3, g + 4, g + 5}};
        if (runs == want && shape.pairs[0] == Pair{g + 6, g + 6}) {
            return true;
        }
    }
    return false;
}

bool isTwinRuns(const std::vector<Meld>& melds) {
    return melds.size() == 2 && melds[0].type == MeldType::Run && melds[1].type == MeldType::Run &&
           sorted(melds[0].pieces) == sorted(melds[1].pieces);
}

} // namespace

std::optional<Score> Scorer::score(const Hand& hand, const WinContext& context) const {
    std::optional<Score> best;
    for (const WinShape& shape : FAnalyzer.winShapes(hand)) {
        Score s{items(hand, shape, context), shape};
        // The strict comparison keeps the earlier of two readings with equal totals.
        if (!best || s.total() > best->total()) {
            best = std::move(s);
        }
    }
    return best;
}

TaiArray Scorer::items(const Hand& hand, const WinShape& shape, const WinContext& ctx) const {
    using namespace item;
    // The melds of the hand: the declared ones and those read from the held pieces.
    std::vector<Meld> melds = hand.melds;
    melds.insert(melds.end(), shape.melds.begin(), shape.melds.end());
    const std::vector<Piece> all = allPieces(hand);
    const auto count = [&](auto pred) { return std::count_if(all.begin(), all.end(), pred); };
    const long n = static_cast<long>(all.size());
    const long fours =
        std::count_if(hand.melds.begin(), hand.melds.end(), [](const Meld& m) { return m.isFour(); });
    const long exposed =
        std::count_if(hand.melds.begin(), hand.melds.end(), [](const Meld& m) { return m.isExposed(); });
    const bool concealedHand = exposed == 0;

    bool on[kScoringItems] = {};
    on[kHeavenlyWin] = ctx.dealtHand;
    on[kEarthlyWin] = ctx.firstDraw;
    on[kHumanWin] = ctx.firstGoRound;
    on[kDragon] = isDragon(melds, shape);
    on[kTwinRuns] = !shape.fourPairs && isTwinRuns(melds);
    on[kAllTriples] =
        !shape.fourPairs && melds.size() == 2 &&
        std::all_of(melds.begin(), melds.end(), [](const Meld& m) { return m.isTripleOrFour(); });
    // The counts cover declared and concealed pieces alike, so one soldier in a declared meld
    // already rules out 斷頭尾.
    on[kGeneralsSoldiers] = count([](Piece p) { return isGeneral(p) || isSoldier(p); }) == n;
    on[kNoGeneralsSoldiers] = count([](Piece p) { return isGeneral(p) || isSoldier(p); }) == 0;
    on[kTwoFours] = fours == 2;
    on[kFourReplacement] = ctx.selfDrawn && ctx.replacementDraw;
    on[kOneColour] = count([](Piece p) { return colourOf(p) == Colour::Red; }) == n ||
                     count([](Piece p) { return colourOf(p) == Colour::Black; }) == n;
    on[kFourPairs] = shape.fourPairs;
    on[kAllExposedDiscard] = exposed == kMeldSlots && !ctx.selfDrawn;
    on[kAllExposedSelfDraw] = exposed == kMeldSlots && ctx.selfDrawn;
    on[kLastPiece] = ctx.selfDrawn && ctx.wallEmpty;
    on[kLastDiscard] = !ctx.selfDrawn && ctx.wallEmpty;
    on[kConcealedSelfDrawn] = concealedHand && ctx.selfDrawn;
    on[kConcealed] = concealedHand && !ctx.selfDrawn;
    // Reads the 門清自摸 flag, so it must come after it. A concealed self-drawn win scores 3 for that
    // item and not 3 + 1.
    on[kSelfDrawn] = ctx.selfDrawn && !on[kConcealedSelfDrawn];
    on[kReady] = ctx.readyDeclared;

    // Exclusions.
    if (on[kHeavenlyWin] || on[kEarthlyWin] || on[kHumanWin]) {
        // The early wins already imply these items. A banker's 天胡 on a concealed hand therefore
        // brings 8, not 8 + 3 for 門清自摸.
        on[kConcealed] = on[kSelfDrawn] = on[kConcealedSelfDrawn] = on[kReady] = false;
    }
    if (on[kAllTriples] && on[kFourPairs]) {
        on[kFourPairs] = false;
    }
    if (on[kGeneralsSoldiers] && on[kNoGeneralsSoldiers]) {
        on[kNoGeneralsSoldiers] = false;
    }
    // A dragon is of one colour by definition. By default it scores 4; with dragonAddsOneColour it
    // scores 4 + 1.
    if (on[kDragon] && !FAnalyzer.settings().dragonAddsOneColour) {
        on[kOneColour] = false;
    }

    TaiArray tai{};
    for (int j = 0; j < kScoringItems; ++j) {
        tai[j] = on[j] ? kItemTai[j] : 0;
    }
    return tai;
}

} // namespace server::rules
