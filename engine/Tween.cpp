/*
 * Runs tweens from one shared list: the Tween functions add a state with closures for its target,
 * Step moves each state on by the frame's time, and Retire marks it finished. List and handles
 * share the states, so cancelling through a handle only sets done, and the next Step drops the
 * entry. Owners carry counts of their running tweens, raised when a tween is added and lowered by
 * Retire.
 */
#include "engine/Tween.h"

#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"

// Tweeny's headers use uint16_t without including <cstdint>.
#include <cstdint>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <vector>

namespace engine {

float Evaluate(Ease ease, float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        // exponentialOut stops at 0.999; every curve ends on its end value.
        return 1;
    }
    switch (ease) {
    case Ease::Linear:
        return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case Ease::ElasticOut:
        return tweeny::easing::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::ExponentialOut:
        return tweeny::easing::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::BackOut:
        return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

// What the list and the handles share about one tween. The plain owner pointer serves only for
// comparing; whatever reaches into the owner goes through owner_ref, which is empty once the owner
// is destroyed.
struct TweenState {
    GameObject* owner = nullptr;
    Weak<GameObject> owner_ref;
    float duration = 0;
    float delay = 0;
    // Includes the delay: with a delay of 0.5 and a duration of 1, the tween ends at 1.5.
    float elapsed = 0;
    Ease ease = Ease::ExponentialOut;
    bool started = false;
    bool done = false;
    // Reads the start value from the target at the first step.
    std::function<void()> begin;
    // Applies the curve's progress (0..1) to the target.
    std::function<void(float)> apply;
    std::function<void(float)> on_update;
    std::function<void()> on_complete;
    bool value_tween = false;
    bool scales = false; // moves its owner's scale
    // Used by Value tweens only; the others keep their end values in their closures.
    float from = 0;
    float to = 0;
};

namespace {

std::vector<std::shared_ptr<TweenState>>& List() {
    static std::vector<std::shared_ptr<TweenState>> list;
    return list;
}

// The done check makes a second call harmless, so the owner's counts go down once per tween.
void Retire(TweenState& t) {
    if (!t.done) {
        t.done = true;
        if (GameObject* o = t.owner_ref.get()) {
            --o->tweenCount_;
            o->scaleTweens_ -= t.scales ? 1 : 0;
        }
    }
}

// A tween on a missing or destroyed owner is born finished: it never runs.
std::shared_ptr<TweenState> Add(GameObject* owner, float duration) {
    auto s = std::make_shared<TweenState>();
    s->owner = owner;
    s->owner_ref = owner;
    s->duration = duration;
    if (!owner || owner->destroyed()) {
        s->done = true;
        return s;
    }
    ++owner->tweenCount_;
    List().push_back(s);
    return s;
}

// One step of a tween past its delay: its start value on the first, the
// curve applied, the callbacks.
void Advance(TweenState& t) {
    if (!t.started) {
        t.started = true;
        if (t.begin) {
            t.begin();
        }
    }
    // A duration of 0 finishes on the first step past the delay. Otherwise, with delay 0.5,
    // duration 2 and elapsed 1.5, f is 0.5.
    const float f = t.duration > 0 ? (t.elapsed - t.delay) / t.duration : 1.0f;
    const bool last = f >= 1.0f;
    const float v = Evaluate(t.ease, last ? 1.0f : f);
    if (t.apply) {
        t.apply(v);
    }
    // If the tween was retired while its value was applied, neither callback runs.
    if (t.done) {
        return;
    }
    if (t.on_update) {
        // The last step passes `to` itself, free of rounding. Before that, from 10 to 20 with v at
        // 0.5 gives 15; curves that overshoot can pass the end value on the way.
        t.on_update(t.value_tween ? (last ? t.to : t.from + (t.to - t.from) * v) : v);
    }
    if (last && !t.done) {
        // Retired before the callback, so inside on_complete the handle no longer counts as
        // running.
        Retire(t);
        if (t.on_complete) {
            t.on_complete();
        }
    }
}

} // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (state_) {
        state_->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (state_) {
        state_->delay = seconds;
    }
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> fn) {
    if (state_) {
        state_->on_update = std::move(fn);
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (state_) {
        state_->on_complete = std::move(fn);
    }
    return *this;
}

void TweenHandle::Cancel() {
    if (state_) {
        Retire(*state_);
    }
}

bool TweenHandle::running() const {
    return state_ && !state_->done;
}

// Has no target to read or change: the value reaches the caller through OnUpdate alone.
TweenHandle Tween::Value(GameObject* owner, float from, float to, float duration) {
    auto s = Add(owner, duration);
    s->value_tween = true;
    s->from = from;
    s->to = to;
    return TweenHandle(s);
}

TweenHandle Tween::Position(RectTransform* target, Vec2 to, float duration, Space space) {
    auto s = Add(target ? target->gameObject() : nullptr, duration);
    TweenHandle h(s);
    // Past this point the target is not null and its object is alive, so the closures can be
    // built.
    if (s->done) {
        return h;
    }
    // Shared by both closures: begin fills it on the first step after the delay, apply reads it on
    // each step.
    auto from = std::make_shared<Vec2>();
    auto read = [target, space]() -> Vec2 {
        switch (space) {
        case Space::Anchored:
            return target->anchoredPosition;
        case Space::Local:
            return target->localPosition().xy();
        case Space::World:
            return target->position().xy();
        }
        return {};
    };
    s->begin = [from, read] { *from = read(); };
    s->apply = [target, from, to, space](float v) {
        Vec2 p = Vec2::Lerp(*from, to, v);
        switch (space) {
        case Space::Anchored:
            target->anchoredPosition = p;
            break;
        case Space::Local:
            target->SetLocalPosition(p);
            break;
        case Space::World:
            target->SetPosition(p);
            break;
        }
    };
    return h;
}

TweenHandle Tween::Scale(RectTransform* target, Vec3 to, float duration) {
    auto s = Add(target ? target->gameObject() : nullptr, duration);
    TweenHandle h(s);
    if (s->done) {
        return h;
    }
    // The flag and the count belong together: Retire lowers scaleTweens_ only when scales is set.
    s->scales = true;
    ++target->gameObject()->scaleTweens_;
    auto from = std::make_shared<Vec3>();
    s->begin = [from, target] { *from = target->localScale; };
    s->apply = [target, from, to](float v) { target->localScale = Vec3::Lerp(*from, to, v); };
    return h;
}

TweenHandle Tween::ColorTo(Graphic* target, Color to, float duration) {
    auto s = Add(target ? target->gameObject() : nullptr, duration);
    TweenHandle h(s);
    if (s->done) {
        return h;
    }
    auto from = std::make_shared<Color>();
    // The graphic may go while its object lives on; the tween then runs to its end, callbacks
    // included, without touching it.
    Weak<Graphic> ref(target);
    s->begin = [from, ref] {
        if (ref) {
            *from = ref->color;
        }
    };
    s->apply = [ref, from, to](float v) {
        if (ref) {
            ref->color = Color::Lerp(*from, to, v);
        }
    };
    return h;
}

void Tween::CancelAll(GameObject* owner) {
    for (auto& t : List()) {
        if (t->owner == owner && !t->done) {
            Retire(*t);
        }
    }
    // Retire lowers the counts only through owner_ref, so this also covers an owner whose weak
    // reference is already empty.
    owner->tweenCount_ = 0;
    owner->scaleTweens_ = 0;
}

std::size_t Tween::Count() {
    return std::count_if(List().begin(), List().end(), [](auto& t) { return !t->done; });
}

std::size_t Tween::Count(const GameObject* owner) {
    return std::count_if(List().begin(), List().end(),
                         [owner](auto& t) { return t->owner == owner && !t->done; });
}

void Tween::Step(float dt) {
    auto& list = List();
    // Tweens added by a callback during this pass start stepping next frame.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Holds its own reference, because a callback that adds a tween may move the list's
        // storage.
        std::shared_ptr<TweenState> t = list[i];
        if (t->done) {
            continue;
        }
        // Time beyond the delay is not lost: with delay 0.5, elapsed 0.4 and dt 0.2, the first
        // step is already 0.1 seconds into the curve.
        t->elapsed += dt;
        if (t->elapsed < t->delay) {
            continue;
        }
        // A step that fails ends its tween. If the fault came from on_complete, the tween was
        // retired before and this changes nothing.
        if (!Fault::Guard(t->owner_ref.get(), "a tween step", [&t] { Advance(*t); })) {
            Retire(*t);
        }
    }
    // Erasing waits until the pass is over, so the indices above stay valid.
    std::erase_if(list, [](auto& t) { return t->done; });
}

void Tween::Reset() {
    // Retiring first lowers the owners' counts and lets handles kept elsewhere report that the
    // tween has stopped.
    for (auto& t : List()) {
        Retire(*t);
    }
    List().clear();
}

} // namespace engine
