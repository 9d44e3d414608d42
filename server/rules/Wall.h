#pragma once

#include "server/rules/Piece.h"
#include "server/rules/Random.h"

#include <array>
#include <optional>
#include <vector>

namespace server::rules {

// The 56 pieces in drawing order. Draws take from the front (`Chess_Idx`
// counts up) and, after a four, from the back (`Chess_End` counts down); the
// wall is empty when the two meet.
class Wall {
public:
    // Every code four times, in code order (a wall for tests to arrange).
    Wall();
    explicit Wall(std::vector<Piece> order);

    static Wall shuffled(Random& random);

    std::optional<Piece> drawFront();
    std::optional<Piece> drawBack();

    int front() const { return FFront; }
    int end() const { return FEnd; }
    int remaining() const { return FEnd - FFront; }
    bool empty() const { return FFront >= FEnd; }
    // The pieces still to draw, front first.
    std::vector<Piece> rest() const;
    const std::vector<Piece>& order() const { return FOrder; }

private:
    std::vector<Piece> FOrder;
    int FFront = 0;
    int FEnd = 0;
};

} // namespace server::rules
