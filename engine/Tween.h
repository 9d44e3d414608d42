#pragma once

// Tweens: a value, a position, a scale or a colour moved over time.
//
//   engine::Tween::Scale(border->rectTransform(), {1, 1, 1}, 0.5f)
//       .SetEase(engine::Ease::ElasticOut)
//       .OnComplete([this] { ... });
//
// Contract:
// - Every tween is owned by an object (the one it moves, or the one given to
//   Value); destroying that object cancels its tweens, and no callback of a
//   cancelled tween ever runs.
// - Tweens advance by game time in the frame's tween pass, after the timed
//   sequences. After the delay, the first step reads the start value of
//   Position, Scale and Colour from the target. The last step lands exactly
//   on the end value (f(1) = 1 for every curve), calls OnUpdate with it and
//   then OnComplete.
// - Deactivating the owner does not stop its tweens.
// - While a Scale tween runs, a renderer may draw its target and what lies
//   below it as one picture, scaled (DrawList.h).
// - The curves are Tweeny's; the default curve is ExponentialOut.
// - A callback that throws cancels its tween; the fault is logged (Fault.h).

#include "engine/Math.h"
#include "engine/Weak.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class GameObject;
class RectTransform;
class Graphic;

enum class Ease { Linear, ElasticOut, ExponentialOut, BackOut };

// The curve at t in 0..1: 0 at 0 and exactly 1 at 1.
float Evaluate(Ease ease, float t);

struct TweenState;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // Called on every step with the eased value (Value tweens: between from and
    // to; others: the curve's 0..1 progress after applying it to the target).
    TweenHandle& OnUpdate(std::function<void(float)> fn);
    TweenHandle& OnComplete(std::function<void()> fn);

    // Stops it; no further callback runs.
    void Cancel();
    bool running() const;

private:
    std::shared_ptr<TweenState> state_;
};

class Tween {
public:
    static TweenHandle Value(GameObject* owner, float from, float to, float duration);
    // Moves the pivot to `to`: anchored position, local position or world position.
    enum class Space { Anchored, Local, World };
    static TweenHandle Position(RectTransform* target, Vec2 to, float duration,
                                Space space = Space::Anchored);
    static TweenHandle Scale(RectTransform* target, Vec3 to, float duration);
    static TweenHandle ColorTo(Graphic* target, Color to, float duration);

    static void CancelAll(GameObject* owner);
    static std::size_t Count();
    static std::size_t Count(const GameObject* owner);

    // The frame loop's tween pass.
    static void Step(float dt);
    static void Reset();
};

} // namespace engine
