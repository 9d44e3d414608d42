#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace server::rules {

// A piece code: 1..7 the red faces (帥 仕 相 俥 傌 炮 兵), 8..14 the black ones
// (將 士 象 車 馬 包 卒). The colour is the suit.
using Piece = int;

inline constexpr int kKinds = 14;
inline constexpr int kCopies = 4;
inline constexpr int kPieceCount = kKinds * kCopies;
inline constexpr int kSeats = 4;
inline constexpr int kDealt = 7;
inline constexpr int kMeldSlots = 2;

inline constexpr Piece kRedGeneral = 1;
inline constexpr Piece kRedSoldier = 7;
inline constexpr Piece kBlackGeneral = 8;
inline constexpr Piece kBlackSoldier = 14;

enum class Colour { Red, Black };

constexpr bool isPiece(Piece p) {
    return p >= 1 && p <= kKinds;
}
constexpr Colour colourOf(Piece p) {
    return p <= 7 ? Colour::Red : Colour::Black;
}
// 1 general, 2 advisor, 3 elephant, 4 chariot, 5 horse, 6 cannon, 7 soldier.
constexpr int rankOf(Piece p) {
    return p <= 7 ? p : p - 7;
}
constexpr bool isGeneral(Piece p) {
    return rankOf(p) == 1;
}
constexpr bool isSoldier(Piece p) {
    return rankOf(p) == 7;
}

// Copies of each code, indexed by the code (entry 0 unused).
using Counts = std::array<int, kKinds + 1>;

inline Counts countsOf(std::span<const Piece> pieces) {
    Counts c{};
    for (Piece p : pieces) {
        if (isPiece(p)) {
            ++c[p];
        }
    }
    return c;
}

// Takes up to n copies of p out of the pieces (fewer when there are fewer).
inline void removeCopies(std::vector<Piece>& pieces, Piece p, int n) {
    for (int i = 0; i < n; ++i) {
        auto it = std::find(pieces.begin(), pieces.end(), p);
        if (it == pieces.end()) {
            return;
        }
        pieces.erase(it);
    }
}

inline std::vector<Piece> piecesOf(const Counts& c) {
    std::vector<Piece> out;
    for (Piece p = 1; p <= kKinds; ++p) {
        out.insert(out.end(), c[p], p);
    }
    return out;
}

} // namespace server::rules
