#pragma once

#include "server/rules/Piece.h"

#include <vector>

namespace server::rules {

// The numbers are the ones the table sends as `PaSet0_Type`/`PaSet1_Type`.
enum class MeldType { None = 0, Run = 1, Triple = 2, OpenFour = 3, ConcealedFour = 4 };

// A declared meld: one that left the hand through a claim or a four.
struct Meld {
    MeldType type = MeldType::None;
    std::vector<Piece> pieces;

    bool isFour() const { return type == MeldType::OpenFour || type == MeldType::ConcealedFour; }
    // Shown face up; a concealed four keeps the hand concealed.
    bool isExposed() const {
        return type == MeldType::Run || type == MeldType::Triple || type == MeldType::OpenFour;
    }
    bool isTripleOrFour() const { return type == MeldType::Triple || isFour(); }
    bool operator==(const Meld&) const = default;
};

// A hand: the pieces held and the declared melds (at most two).
struct Hand {
    std::vector<Piece> concealed;
    std::vector<Meld> melds;
    bool operator==(const Hand&) const = default;
};

} // namespace server::rules
