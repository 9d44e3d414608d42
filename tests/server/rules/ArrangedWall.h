#pragma once

// A wall that deals each seat the hand a test asks for and brings the draws it
// asks for, front and back, in that order; the other pieces fill the middle.

#include "server/rules/Notation.h"
#include "server/rules/Wall.h"

#include <stdexcept>
#include <string_view>

namespace rules_test {

inline server::rules::Wall arrangedWall(int banker, std::array<std::string_view, 4> hands,
                                        std::string_view front, std::string_view back = "") {
    using namespace server::rules;
    std::vector<Piece> order(kPieceCount, 0);
    Counts left{};
    left.fill(kCopies);
    const auto use = [&](Piece p) {
        if (--left[p] < 0) {
            throw std::invalid_argument("more than four of a code");
        }
        return p;
    };
    int at = 0;
    for (int k = 0; k < kSeats; ++k) {
        const auto hand = P(hands[(banker + k) % kSeats]);
        if (hand.size() != kDealt) {
            throw std::invalid_argument("a dealt hand has seven pieces");
        }
        for (Piece p : hand) {
            order[at++] = use(p);
        }
    }
    for (Piece p : P(front)) {
        order[at++] = use(p);
    }
    int end = kPieceCount;
    for (Piece p : P(back)) {
        order[--end] = use(p);
    }
    for (Piece p = 1; p <= kKinds; ++p) {
        while (left[p] > 0) {
            order[at++] = use(p);
        }
    }
    return Wall(order);
}

} // namespace rules_test
