/*
 * Places rectangles under a canvas and compares where they land, in canvas units with y growing
 * upwards. The canvas takes its size from the headless screen, anchors pick a point or a span of
 * the parent, and pivot, anchored position and size delta set the rectangle against it. The
 * expected numbers follow from the 1280 x 720 reference size, so changing that size means working
 * them out again. The engine state is global and is reset before and after each test.
 */
#include "engine/RectTransform.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using engine::headless::Headless;

namespace {

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // Taken after the reset, because the canvas belongs to the scene that is active now.
        canvas = SceneManager::Active().Canvas();
    }
    void TearDown() override { Headless::Reset(); }
    GameObject* canvas = nullptr;
};

TEST_F(RectTransformTest, TheCanvasIsTheReferenceRectangle) {
    EXPECT_EQ(canvas->rectTransform()->CanvasRect(), (Rect{0, 0, 1280, 720}));
}

// A screen wider than 16:9 keeps the height of 720: 2340 x 1080 gives a width of 2340 * 720 / 1080
// = 1560. A narrower one keeps the width of 1280: 1024 x 768 gives a height of 768 * 1280 / 1024 =
// 960. Either way the canvas does not get smaller than the reference.
TEST_F(RectTransformTest, TheCanvasTakesTheScreensAspectKeepingTheReferenceHeightOrWidth) {
    struct Case {
        int width, height;
        Vec2 canvas;
    };
    const Case cases[] = {
        {1280, 720, {1280, 720}},        {1920, 1080, {1280, 720}},
        {2340, 1080, {1560, 720}}, // 19.5:9
        {2400, 1080, {1600, 720}},       {1024, 768, {1280, 960}},
        {2048, 1536, {1280, 960}},       // 4:3
        {720, 1280, {1280, 2275.5556f}}, // upright
        {1000, 1000, {1280, 1280}},      {0, 0, {1280, 720}},
        {1280, 0, {1280, 720}}, // no area: the reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Headless::SetScreen(c.width, c.height, 160);
        const Rect r = canvas->rectTransform()->CanvasRect();
        EXPECT_FLOAT_EQ(r.x, 0);
        EXPECT_FLOAT_EQ(r.y, 0);
        EXPECT_FLOAT_EQ(r.width, c.canvas.x);
        EXPECT_FLOAT_EQ(r.height, c.canvas.y);
    }
}

TEST_F(RectTransformTest, EdgeAnchoredObjectsFollowTheScreenAndCentredOnesStayCentred) {
    GameObject* corner = GameObject::Create("Corner", canvas);
    RectTransform* c = corner->rectTransform();
    c->anchorMin = c->anchorMax = c->pivot = {1, 1}; // the top right corner, 10 units in
    c->anchoredPosition = {-10, -10};
    c->sizeDelta = {80, 80};
    GameObject* middle = GameObject::Create("Middle", canvas);
    middle->rectTransform()->sizeDelta = {400, 300};
    Headless::SetScreen(2340, 1080, 480);
    // The canvas is now 1560 x 720. The corner's pivot sits at (1550, 710), and taking off its
    // size of 80 gives (1470, 630). The middle one starts at (1560 - 400) / 2 = 580 and (720 -
    // 300) / 2 = 210.
    EXPECT_EQ(c->CanvasRect(), (Rect{1470, 630, 80, 80}));
    EXPECT_EQ(middle->rectTransform()->CanvasRect(), (Rect{580, 210, 400, 300}));
    Headless::SetScreen(1024, 768, 160);
    EXPECT_EQ(c->CanvasRect(), (Rect{1190, 870, 80, 80}));
    EXPECT_EQ(middle->rectTransform()->CanvasRect(), (Rect{440, 330, 400, 300}));
    // A scene built while the screen is already of another shape starts at its size.
    SceneManager::Reset();
    // The canvas is fetched again, since the member was taken from the scene before the reset.
    EXPECT_EQ(SceneManager::Active().Canvas()->rectTransform()->CanvasRect(), (Rect{0, 0, 1280, 960}));
}

TEST_F(RectTransformTest, AWindowStretchedOverTheCanvasLessTheBannerStrip) {
    GameObject* w = GameObject::Create("Window", canvas);
    RectTransform* rt = w->rectTransform();
    rt->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, -69});
    // With the anchors on opposite corners the offsets are distances from the parent's edges: the
    // top edge comes down by 69, and 720 - 69 = 651.
    EXPECT_EQ(rt->CanvasRect(), (Rect{0, 0, 1280, 651}));
    EXPECT_EQ(rt->offsetMin(), (Vec2{0, 0}));
    EXPECT_EQ(rt->offsetMax(), (Vec2{0, -69}));
    // Moving one corner keeps the other.
    rt->SetOffsetMin({10, 20});
    EXPECT_EQ(rt->CanvasRect(), (Rect{10, 20, 1270, 631}));
}

struct PlacementCase {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
    Rect expected; // in world (canvas) units, under a 400 x 200 parent at (100, 100)
};

TEST_F(RectTransformTest, AnchorsPivotAndAnchoredPositionPlaceTheRectangle) {
    GameObject* parent = GameObject::Create("Parent", canvas);
    RectTransform* p = parent->rectTransform();
    p->anchorMin = p->anchorMax = {0, 0};
    p->pivot = {0, 0};
    p->anchoredPosition = {100, 100};
    p->sizeDelta = {400, 200};
    // The parent covers (100, 100) to (500, 300). For the top-left case the anchor point is (100,
    // 300), the pivot lands at (110, 290), and a height of 50 below it puts the lower edge at 240.
    // In the stretched case the size delta is added to the anchored span: 400 - 20 = 380 wide.
    const PlacementCase cases[] = {
        {"centred, default pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {250, 175, 100, 50}},
        {"top-left anchor, top-left pivot",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {100, 50},
         {110, 240, 100, 50}},
        {"stretched horizontally",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-20, 30},
         {110, 185, 380, 30}},
        {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {40, 40}, {455, 105, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = GameObject::Create("Child", parent);
        RectTransform* r = o->rectTransform();
        r->anchorMin = c.anchor_min;
        r->anchorMax = c.anchor_max;
        r->pivot = c.pivot;
        r->anchoredPosition = c.anchored;
        r->sizeDelta = c.size_delta;
        EXPECT_EQ(r->CanvasRect(), c.expected);
        // Local and world positions agree with each other and survive a round trip.
        Vec3 local = r->localPosition();
        r->SetLocalPosition(local);
        // Compared exactly, while the trip through world space below is allowed a small rounding
        // error.
        EXPECT_EQ(r->anchoredPosition, c.anchored);
        Vec3 world = r->position();
        r->SetPosition(world);
        EXPECT_NEAR(r->anchoredPosition.x, c.anchored.x, 1e-3);
        EXPECT_NEAR(r->anchoredPosition.y, c.anchored.y, 1e-3);
    }
}

TEST_F(RectTransformTest, ScaleAndRotationOfAncestorsReachTheWorld) {
    GameObject* desk = GameObject::Create("Desk", canvas);
    RectTransform* d = desk->rectTransform();
    d->sizeDelta = {1280, 720};
    d->localScale = {0.5f, 0.5f, 0.5f};
    GameObject* piece = GameObject::Create("Piece", desk);
    RectTransform* r = piece->rectTransform();
    r->anchoredPosition = {200, 100};
    r->sizeDelta = {40, 60};
    // The desk's centre is at (640, 360), and its scale halves the child's offset of (200, 100) to
    // (100, 50). The child's size is halved as well, to 20 x 30.
    EXPECT_EQ(r->position().xy(), (Vec2{740, 410}));
    EXPECT_EQ(r->CanvasRect(), (Rect{730, 395, 20, 30}));
    EXPECT_EQ(r->lossyScale(), (Vec2{0.5f, 0.5f}));

    d->localRotation = 90;
    Vec2 p = r->position().xy();
    // A quarter turn anticlockwise takes the scaled offset (100, 50) to (-50, 100).
    EXPECT_NEAR(p.x, 640 - 50, 1e-3);
    EXPECT_NEAR(p.y, 360 + 100, 1e-3);

    // Setting a world position under a scaled, rotated parent lands there.
    r->SetPosition(Vec2{600, 300});
    EXPECT_NEAR(r->position().x, 600, 1e-3);
    EXPECT_NEAR(r->position().y, 300, 1e-3);
}

} // namespace
