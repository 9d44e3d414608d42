#pragma once

#include "server/rules/HandAnalyzer.h"

#include <array>
#include <optional>
#include <utility>

namespace server::rules {

// Entry j is the 台 of scoring item j, as the table sends them in `HuTai_ary`.
inline constexpr int kScoringItems = 20;
using TaiArray = std::array<int, kScoringItems>;

namespace item {
inline constexpr int kHeavenlyWin = 0;         // 天胡
inline constexpr int kEarthlyWin = 1;          // 地胡
inline constexpr int kHumanWin = 2;            // 人胡
inline constexpr int kDragon = 3;              // 一條龍
inline constexpr int kTwinRuns = 4;            // 雙龍抱
inline constexpr int kAllTriples = 5;          // 碰碰胡
inline constexpr int kGeneralsSoldiers = 6;    // 將帥領兵
inline constexpr int kNoGeneralsSoldiers = 7;  // 斷頭尾
inline constexpr int kTwoFours = 8;            // 二槓子
inline constexpr int kFourReplacement = 9;     // 槓上開花
inline constexpr int kOneColour = 10;          // 清一色
inline constexpr int kFourPairs = 11;          // 四對子
inline constexpr int kAllExposedDiscard = 12;  // 全求
inline constexpr int kAllExposedSelfDraw = 13; // 半求
inline constexpr int kLastPiece = 14;          // 海底撈月
inline constexpr int kLastDiscard = 15;        // 河底撈魚
inline constexpr int kConcealed = 16;          // 門清
inline constexpr int kSelfDrawn = 17;          // 自摸
inline constexpr int kConcealedSelfDrawn = 18; // 門清自摸
inline constexpr int kReady = 19;              // 聽牌
} // namespace item

// The 台 of each item when it applies.
inline constexpr TaiArray kItemTai = {8, 4, 2, 4, 4, 2, 2, 1, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 3, 1};

inline int totalTai(const TaiArray& tai) {
    int t = 0;
    for (int v : tai) {
        t += v;
    }
    return t;
}

// How the win came about; the round knows, the hand does not.
struct WinContext {
    bool selfDrawn = false;
    bool dealtHand = false;       // the banker wins on its first draw, nothing happened before
    bool firstDraw = false;       // a non-banker wins on its first draw, no claim made before
    bool firstGoRound = false;    // a win on a discard of the first go-round, no claim made before
    bool replacementDraw = false; // self-drawn on the draw from the back after a four
    bool wallEmpty = false;       // the winning piece was the wall's last, or the last discard
    bool readyDeclared = false;
};

struct Score {
    TaiArray tai{};
    WinShape shape;
    int total() const { return totalTai(tai); }
};

// The scoring items of a win, with their exclusions; the reading of the hand
// that scores most is taken.
class Scorer {
public:
    explicit Scorer(HandAnalyzer analyzer) : FAnalyzer(std::move(analyzer)) {}

    // None when the hand (with the winning piece) is no win.
    std::optional<Score> score(const Hand& hand, const WinContext& context) const;
    TaiArray items(const Hand& hand, const WinShape& shape, const WinContext& context) const;

private:
    HandAnalyzer FAnalyzer;
};

} // namespace server::rules
