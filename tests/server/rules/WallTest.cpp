/*
 * Pins down the wall of pieces and the random source behind its shuffle: repeatable order for a
 * seed, drawing from both ends, refusal of a wrong set, and bounded draws.
 */
#include "server/rules/Wall.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace server::rules;

TEST(Wall, ASeedGivesTheSameShuffleEveryTime) {
    Random a(7), b(7), c(8);
    const Wall wa = Wall::shuffled(a);
    EXPECT_EQ(wa.order(), Wall::shuffled(b).order());
    EXPECT_NE(wa.order(), Wall::shuffled(c).order());
    // Equal counts show that the shuffle only reorders the set and neither loses nor doubles a
    // piece.
    EXPECT_EQ(countsOf(wa.order()), countsOf(Wall().order()));

    // The shuffle and its bounded draws are our own, not the standard
    // library's, so this seed opens the same way on every platform.
    Random fixed(1);
    const auto order = Wall::shuffled(fixed).order();
    EXPECT_EQ(std::vector<Piece>(order.begin(), order.begin() + 8),
              (std::vector<Piece>{1, 12, 1, 7, 6, 8, 5, 5}));
}

TEST(Wall, DrawsFromTheFrontAndTheBackUntilTheyMeet) {
    Wall w; // code order: 帥帥帥帥仕仕... 卒卒卒卒
    EXPECT_EQ(w.drawFront(), 1);
    EXPECT_EQ(w.drawBack(), 14);
    EXPECT_EQ(w.front(), 1);
    EXPECT_EQ(w.end(), 55);
    EXPECT_EQ(w.remaining(), 54);
    for (int i = 0; i < 54; ++i) {
        // Even steps draw from the back, 27 from each end: front goes from 1 to 28 and end from 55
        // to 28, where they meet.
        ASSERT_TRUE(i % 2 ? w.drawFront() : w.drawBack());
    }
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w.front(), w.end());
    EXPECT_FALSE(w.drawFront());
    EXPECT_FALSE(w.drawBack());
    EXPECT_EQ(w.front(), w.end());
}

TEST(Wall, RefusesAnythingButTheFullSet) {
    std::vector<Piece> v = Wall().order();
    // Still the right number of pieces, but three of code 1 and five of code 2; the pop below then
    // makes the size wrong too.
    v[0] = 2;
    EXPECT_THROW(Wall{v}, std::invalid_argument);
    v.pop_back();
    EXPECT_THROW(Wall{v}, std::invalid_argument);
}

TEST(Random, BoundedDrawsCoverTheirRange) {
    Random r(3);
    std::set<std::uint64_t> faces;
    for (int i = 0; i < 600; ++i) {
        const auto d = r.below(6);
        ASSERT_LT(d, 6u);
        faces.insert(d);
    }
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(r.below(1), 0u);
}
