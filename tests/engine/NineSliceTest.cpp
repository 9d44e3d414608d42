/*
 * Checks how a bordered sprite is cut into parts that fill a target rectangle: corners keep their
 * size, the middle stretches, and borders shrink when they do not fit. A helper builds a sprite
 * with four different borders, so swapped sides would show up, and another reduces the parts to
 * their distinct column and row edges for comparison.
 */
#include "engine/NineSlice.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using engine::NineSlice;
using engine::Rect;
using engine::Sprite;

// A 100 x 60 frame with a different border on every side.
engine::SpritePtr Frame(float pixels_per_unit = 100) {
    auto sprite = Sprite::Blank("Frame", 100, 60);
    // The order is left, bottom, right, top, as the expected edges show: columns break at 10 and
    // 70, rows at 20 and 45.
    sprite->SetBorder({10, 20, 30, 15});
    sprite->SetPixelsPerUnit(pixels_per_unit);
    return sprite;
}

// The column and row edges of the parts, from their rectangles.
std::vector<float> Edges(const std::vector<engine::SlicePart>& parts, bool columns) {
    std::vector<float> edges;
    for (const auto& p : parts) {
        for (float e : columns ? std::vector<float>{p.rect.x, p.rect.x + p.rect.width}
                               : std::vector<float>{p.rect.y, p.rect.y + p.rect.height}) {
            // Compares floats exactly on purpose. Neighbouring parts must share the same edge
            // value; a gap or an overlap would leave an extra edge in the list and fail the test.
            if (std::find(edges.begin(), edges.end(), e) == edges.end()) {
                edges.push_back(e);
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

struct SliceCase {
    const char* name;
    Rect rect;
    float pixels_per_unit;
    std::vector<float> columns;
    std::vector<float> rows;
};

TEST(NineSlice, CornersKeepTheirSizeAndBordersShrinkOnlyWhenTheyDoNotFit) {
    // Stretched: -150 + 10 = -140 and 150 - 30 = 120. At 200 pixels a unit each border is halved,
    // so the right one is 15 and the top one 7.5, giving 285 and 192.5.
    const SliceCase cases[] = {
        {"stretched", {-150, -100, 300, 200}, 100, {-150, -140, 120, 150}, {-100, -80, 85, 100}},
        {"at its own size", {0, 0, 100, 60}, 100, {0, 10, 70, 100}, {0, 20, 45, 60}},
        {"art at two pixels a unit", {0, 0, 300, 200}, 200, {0, 5, 285, 300}, {0, 10, 192.5f, 200}},
        // 20 wide for borders of 10 and 30: both shrink to a half, nothing between them.
        {"narrower than its borders", {0, 0, 20, 200}, 100, {0, 5, 20}, {0, 20, 185, 200}},
    };
    for (const SliceCase& c : cases) {
        const auto parts = NineSlice::Split(c.rect, *Frame(c.pixels_per_unit));
        EXPECT_EQ(Edges(parts, true), c.columns) << c.name;
        EXPECT_EQ(Edges(parts, false), c.rows) << c.name;
    }
}

TEST(NineSlice, EachPartShowsItsPieceOfTheSprite) {
    const auto parts = NineSlice::Split({0, 0, 300, 200}, *Frame());
    ASSERT_EQ(parts.size(), 9u);
    // Lower left corner, centre, upper right corner (rows from the bottom).
    EXPECT_EQ(parts[0].source, (Rect{0, 0, 10, 20}));
    EXPECT_EQ(parts[0].rect, (Rect{0, 0, 10, 20}));
    // The centre is what the borders leave: 100 - 10 - 30 = 60 by 60 - 20 - 15 = 25 in the sprite,
    // stretched to 300 - 40 = 260 by 200 - 35 = 165.
    EXPECT_EQ(parts[4].source, (Rect{10, 20, 60, 25}));
    EXPECT_EQ(parts[4].rect, (Rect{10, 20, 260, 165}));
    EXPECT_EQ(parts[8].source, (Rect{70, 45, 30, 15}));
    EXPECT_EQ(parts[8].rect, (Rect{270, 185, 30, 15}));
}

TEST(NineSlice, ASpriteWithoutABorderIsOnePart) {
    const auto parts = NineSlice::Split({5, 5, 300, 200}, *Sprite::Blank("Plain", 40, 30));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rect, (Rect{5, 5, 300, 200}));
    EXPECT_EQ(parts[0].source, (Rect{0, 0, 40, 30}));
}

} // namespace
