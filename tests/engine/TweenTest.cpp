/*
 * Checks the easing curves and the tweens built on them by stepping a headless engine with chosen
 * frame times instead of a real clock. The fixture tests start tweens on one object under the
 * active canvas, advance frames, then compare the written values, the callback counts and the
 * number of tweens left. The engine's state is global, so it is reset both before and after each
 * of them.
 */
#include "engine/Tween.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using engine::headless::Headless;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first: the object is then created under the canvas of the fresh
        // scene.
        Headless::Reset();
        obj = GameObject::Create("Border_Object", SceneManager::Active().Canvas());
    }
    void TearDown() override { Headless::Reset(); }
    GameObject* obj = nullptr;
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : {Ease::Linear, Ease::ElasticOut, Ease::ExponentialOut, Ease::BackOut}) {
        SCOPED_TRACE(static_cast<int>(e));
        // Exact comparison on purpose: a plain exponential such as 1 - 2^(-10t) gives about 0.999
        // at 1, which would leave a tween short of its target. Progress 2 stands for a frame that
        // overruns the duration.
        EXPECT_EQ(Evaluate(e, 0), 0.0f);
        EXPECT_EQ(Evaluate(e, 1), 1.0f);
        EXPECT_EQ(Evaluate(e, 2), 1.0f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
    EXPECT_GT(Evaluate(Ease::ExponentialOut, 0.5f), 0.9f) << "fast start, slow end";
    EXPECT_GT(Evaluate(Ease::BackOut, 0.6f), 1.0f) << "back out overshoots";
    float peak = 0;
    // Samples 0.01 to 0.99, leaving out both ends, where the value is fixed.
    for (int i = 1; i < 100; ++i) {
        peak = std::max(peak, Evaluate(Ease::ElasticOut, i / 100.0f));
    }
    EXPECT_GT(peak, 1.0f) << "elastic out swings past the end";
}

TEST_F(TweenTest, ValueTweenStepsByFrameTimeAndLandsOnTheEndValue) {
    std::vector<float> values;
    int completed = 0;
    Tween::Value(obj, 10, 20, 0.5f)
        .SetEase(Ease::Linear)
        .OnUpdate([&](float v) { values.push_back(v); })
        .OnComplete([&] { ++completed; });
    // Each frame is a quarter of the duration: 10 + 10 * 0.25 = 12.5, and so on to 20 in the
    // fourth. The last two frames must add no value and no second completion. Steps of 0.125 are
    // exact in binary, so the floats can be compared with ==.
    Headless::Frames(6, 0.125f);
    EXPECT_EQ(values, (std::vector<float>{12.5f, 15, 17.5f, 20}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(TweenTest, ExponentialOutEndsOnTheEndValueNotShortOfIt) {
    float last = 0;
    Tween::Value(obj, 0, 1, 0.25f).SetEase(Ease::ExponentialOut).OnUpdate([&](float v) { last = v; });
    // Progress runs 0.4, 0.8, 1.2, so the last frame overshoots the duration and must still give
    // exactly 1.
    Headless::Frames(3, 0.1f);
    EXPECT_EQ(last, 1.0f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    RectTransform* rt = obj->rectTransform();
    rt->localScale = {1, 1, 1};
    int completed = 0;
    Tween::Scale(rt, {0, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete([&] { ++completed; });
    Headless::Step(0.125f);
    rt->localScale = {2, 2, 2}; // changed during the delay: the tween starts from here
    Headless::Step(0.125f);
    EXPECT_EQ(rt->localScale, (Vec3{2, 2, 2})) << "the first step after the delay is at progress 0";
    // Half the duration from a start of 2 towards 0 gives 1; a start value read when the tween was
    // created would give 0.5.
    Headless::Step(0.25f);
    EXPECT_EQ(rt->localScale, (Vec3{1, 1, 1}));
    Headless::Step(0.25f);
    EXPECT_EQ(rt->localScale, (Vec3{0, 0, 0}));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PositionAndColourReachTheirTargets) {
    RectTransform* rt = obj->rectTransform();
    auto* image = obj->AddComponent<Image>();
    image->color = Color::Clear();
    rt->anchoredPosition = {0, 500};
    Tween::Position(rt, {0, 240}, 0.5f).SetEase(Ease::BackOut);
    Tween::ColorTo(image, Color::White(), 0.5f).SetEase(Ease::Linear);
    Headless::Step(0.25f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    Headless::Step(0.25f);
    EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 240}));
    EXPECT_EQ(image->color, Color::White());

    GameObject* other = GameObject::Create("Target", SceneManager::Active().Canvas());
    other->rectTransform()->anchoredPosition = {100, 50};
    Tween::Position(rt, other->rectTransform()->position().xy(), 0.1f, Tween::Space::World);
    Headless::Step(0.1f);
    EXPECT_EQ(rt->position().xy(), other->rectTransform()->position().xy());
}

TEST_F(TweenTest, DestroyingTheOwnerCancelsWithoutAnyCallback) {
    GameObject* chip = GameObject::Create("Chip", obj);
    int calls = 0;
    Tween::Value(chip, 0, 1, 1).OnUpdate([&](float) { ++calls; }).OnComplete([&] { ++calls; });
    Tween::Scale(chip->rectTransform(), {0, 0, 0}, 1).OnComplete([&] { ++calls; });
    // A tween whose callback destroys the other tweens' owner mid-pass.
    Tween::Value(obj, 0, 1, 0.5f).OnComplete([&] { GameObject::Destroy(obj); });
    Headless::Step(0.25f);
    int before = calls;
    // Completes the 0.5 s tween, whose callback destroys the parent of the chip. The chip's value
    // tween still gets its update in this frame, hence before + 1.
    Headless::Step(0.25f);
    // Two more seconds, well past the chip tweens' 1 s, so a surviving one would have completed
    // and been counted.
    Headless::Frames(8, 0.25f);
    EXPECT_EQ(calls, before + 1) << "only the update of the frame in which the parent died ran";
    EXPECT_EQ(Tween::Count(), 0u);

    Tween::Value(nullptr, 0, 1, 1).OnComplete([&] { ++calls; });
    Headless::Frames(8, 0.25f);
    EXPECT_EQ(calls, before + 1) << "a tween without an owner never runs";
}

TEST_F(TweenTest, CancelledHandleRunsNothingElse) {
    int calls = 0;
    TweenHandle h = Tween::Value(obj, 0, 1, 1).OnComplete([&] { ++calls; });
    Headless::Step(0.5f);
    EXPECT_TRUE(h.running());
    h.Cancel();
    EXPECT_FALSE(h.running());
    Headless::Frames(4, 0.5f);
    EXPECT_EQ(calls, 0);
}

} // namespace
