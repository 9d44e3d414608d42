/*
 * Drives the engine from code instead of a window: time moves through Loop::RunFrame, and input is
 * built as InputEvents and queued with Input::Inject. Calls that take a name look the object up
 * with Find and send events that carry it as their target; calls that take a point leave the
 * target unset. Injecting runs no frame, so a Step has to follow before the effect of an input can
 * be checked.
 */
#include "engine/headless/Headless.h"

#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine::headless {

namespace {

// The target must not be null. The position is the centre of its rectangle at the time of the
// call, so an object that moves before the next frame still gets the old point.
InputEvent Pointer(InputEvent::Type type, GameObject* target) {
    InputEvent e;
    e.type = type;
    e.position = target->rectTransform()->CanvasRect().center();
    e.target = target;
    e.targeted = true;
    return e;
}

InputEvent At(InputEvent::Type type, Vec2 point) {
    InputEvent e;
    e.type = type;
    e.position = point;
    return e;
}

} // namespace

void Headless::Reset() {
    Loop::Reset();
    Resources::ClearRegistered();
}

void Headless::Step(float dt) {
    Loop::RunFrame(dt, dt);
}

void Headless::Step(float dt, double real_dt) {
    Loop::RunFrame(dt, real_dt);
}

void Headless::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        Step(dt);
    }
}

void Headless::RunFor(double seconds, float dt) {
    // The end is measured in game time, so dt has to move Time::time() forward for the loop to
    // finish; zero or negative seconds run no frame.
    const double end = Time::time() + seconds;
    // A small tolerance, so that 30 frames of 1/60 s count as half a second.
    while (Time::time() + 1e-6 < end) {
        Step(dt);
    }
}

bool Headless::RunUntil(const std::function<bool()>& done, double max_seconds, float dt) {
    const double end = Time::time() + max_seconds;
    // The condition is tested before the clock, so one that already holds costs no frame, and one
    // that comes true in the last frame allowed still counts as success.
    while (!done()) {
        if (Time::time() >= end) {
            return false;
        }
        Step(dt);
    }
    return true;
}

GameObject* Headless::Find(std::string_view name) {
    if (GameObject* o = SceneManager::Active().Find(name)) {
        return o;
    }
    return SceneManager::Persistent().Find(name);
}

bool Headless::Click(std::string_view name) {
    return Click(Find(name));
}

bool Headless::Click(GameObject* target) {
    // The overload by name passes on whatever Find returned, so an unknown name ends here as a
    // null target.
    if (!target || !target->activeInHierarchy()) {
        return false;
    }
    Input::Inject(Pointer(InputEvent::Type::PointerDown, target));
    Input::Inject(Pointer(InputEvent::Type::PointerUp, target));
    return true;
}

bool Headless::PointerDown(std::string_view name) {
    GameObject* target = Find(name);
    if (!target) {
        return false;
    }
    Input::Inject(Pointer(InputEvent::Type::PointerDown, target));
    return true;
}

bool Headless::PointerUp(std::string_view name) {
    GameObject* target = Find(name);
    if (!target) {
        return false;
    }
    Input::Inject(Pointer(InputEvent::Type::PointerUp, target));
    return true;
}

bool Headless::Drag(std::string_view name, Vec2 delta) {
    GameObject* target = Find(name);
    if (!target) {
        return false;
    }
    InputEvent down = Pointer(InputEvent::Type::PointerDown, target);
    Vec2 start = down.position;
    Input::Inject(down);
    // With the object's centre at (100, 50) and a delta of (30, 0), move and release are both at
    // (130, 50). The move has no target, while the release still names the pressed object.
    Input::Inject(At(InputEvent::Type::PointerMove, start + delta));
    InputEvent up = Pointer(InputEvent::Type::PointerUp, target);
    up.position = start + delta;
    Input::Inject(up);
    return true;
}

void Headless::ClickAt(Vec2 point) {
    Input::Inject(At(InputEvent::Type::PointerDown, point));
    Input::Inject(At(InputEvent::Type::PointerUp, point));
}

void Headless::PointerDownAt(Vec2 point) {
    Input::Inject(At(InputEvent::Type::PointerDown, point));
}

void Headless::PointerUpAt(Vec2 point) {
    Input::Inject(At(InputEvent::Type::PointerUp, point));
}

void Headless::PointerMoveTo(Vec2 point) {
    Input::Inject(At(InputEvent::Type::PointerMove, point));
}

void Headless::Back() {
    Press(Key::Back);
}

void Headless::Press(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    Input::Inject(e);
}

void Headless::Type(const std::string& text) {
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = text;
    Input::Inject(e);
}

void Headless::SetScreen(int width, int height, float dpi) {
    Screen::Set(width, height, dpi);
}

} // namespace engine::headless
