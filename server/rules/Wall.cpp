/*
 * Holds the drawing order and hands out pieces from both ends without removing them, moving only
 * two indexes.
 */
#include "server/rules/Wall.h"

#include <stdexcept>

namespace server::rules {

namespace {

std::vector<Piece> fullSet() {
    std::vector<Piece> v;
    v.reserve(kPieceCount);
    for (Piece p = 1; p <= kKinds; ++p) {
        v.insert(v.end(), kCopies, p);
    }
    return v;
}

} // namespace

Wall::Wall() : Wall(fullSet()) {}

// FEnd reads FOrder and not `order`, which has been moved from by then; this relies on FOrder
// being declared first.
Wall::Wall(std::vector<Piece> order) : FOrder(std::move(order)), FEnd(static_cast<int>(FOrder.size())) {
    if (FOrder.size() != kPieceCount || countsOf(FOrder) != countsOf(fullSet())) {
        throw std::invalid_argument("a wall holds every code four times");
    }
}

Wall Wall::shuffled(Random& random) {
    std::vector<Piece> v = fullSet();
    random.shuffle(v);
    return Wall(std::move(v));
}

std::optional<Piece> Wall::drawFront() {
    if (empty()) {
        return std::nullopt;
    }
    return FOrder[FFront++];
}

std::optional<Piece> Wall::drawBack() {
    if (empty()) {
        return std::nullopt;
    }
    // FEnd is one past the last piece, hence the decrement before reading.
    return FOrder[--FEnd];
}

std::vector<Piece> Wall::rest() const {
    return {FOrder.begin() + FFront, FOrder.begin() + FEnd};
}

} // namespace server::rules
