/*
 * Turns pointer, text and back-key input into calls on components. A press records what it hit and
 * the nearest objects from there upward that handle clicks and drags; moves go to the drag object,
 * and a release delivers Up, then a click if one is still due, and forgets the press. Typed and
 * composed text goes to the focused field. The press and the focus live in one static state as
 * weak references, so a target destroyed midway reads as null.
 */
#include "engine/EventSystem.h"

#include "engine/BackKeyHandler.h"
#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/RectMask.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace engine {

namespace {

struct State {
    Weak<GameObject> down_hit;
    Weak<GameObject> click_target;
    Weak<GameObject> drag_target;
    Weak<InputField> focus;
    bool held = false;
    Vec2 last;
    Vec2 down_at; // where the press began
};

State& S() {
    static State state;
    return state;
}

// The focused field, when it takes text.
InputField* TypingField() {
    InputField* f = S().focus.get();
    // A field that stops being interactable keeps the focus, but text sent to it meanwhile is
    // dropped.
    return f && f->IsInteractable() ? f : nullptr;
}

bool IsTarget(GameObject& o) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.GetComponentAt(i);
        if (c->destroyed() || !c->enabled()) {
            continue;
        }
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->raycastTarget) {
            return true;
        }
        if (dynamic_cast<PointerHandler*>(c)) {
            return true;
        }
    }
    return false;
}

// Visits parents before children and later siblings last, overwriting `top` at each match, so the
// front-most object is what remains. Children are tried even when the point is outside their
// parent, because they may extend beyond it; only an enabled mask ends the descent.
void Hit(GameObject& o, Vec2 p, GameObject*& top) {
    if (!o.activeSelf()) {
        return;
    }
    bool inside = o.rectTransform()->CanvasRect().Contains(p);
    if (inside && IsTarget(o)) {
        top = &o;
    }
    if (!inside) {
        if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled()) {
            return; // the point is outside the clipping rectangle of everything below
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Hit(*o.GetChild(i), p, top);
    }
}

void Deliver(PointerKind kind, GameObject* target, PointerEvent event) {
    if (!target) {
        return;
    }
    event.kind = kind;
    // Receivers are collected before any of them runs, because a handler may change or destroy the
    // target's components. One destroyed by an earlier handler is skipped through its Weak.
    std::vector<Weak<Component>> receivers;
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        Component* c = target->GetComponentAt(i);
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (h && !c->destroyed() && c->enabled() && h->Handles(kind)) {
            receivers.emplace_back(c);
        }
    }
    for (auto& r : receivers) {
        if (Component* c = r.get()) {
            Fault::Guard(c, "a pointer handler",
                         [c, &event] { dynamic_cast<PointerHandler*>(c)->OnPointer(event); });
        }
    }
}

} // namespace

// The persistent set is walked last, so a hit there wins over one in the active scene.
GameObject* EventSystem::Raycast(Vec2 point) {
    GameObject* top = nullptr;
    for (Scene* scene : {&SceneManager::Active(), &SceneManager::Persistent()}) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            Hit(*scene->GetRoot(i), point, top);
        }
    }
    return top;
}

Component* EventSystem::BackKeyOwner() {
    Component* top = nullptr;
    Component* fallback = nullptr;
    for (Scene* scene : {&SceneManager::Active(), &SceneManager::Persistent()}) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            scene->GetRoot(i)->Visit(
                [&](GameObject& o) {
                    for (std::size_t k = 0; k < o.componentCount(); ++k) {
                        Component* c = o.GetComponentAt(k);
                        auto* h = dynamic_cast<BackKeyHandler*>(c);
                        if (!h || c->destroyed() || !c->enabled() || !h->TakesBackKey()) {
                            continue;
                        }
                        // Later in drawing order is in front.
                        (h->BackKeyFallback() ? fallback : top) = c;
                    }
                },
                true);
        }
    }
    return top ? top : fallback;
}

// Starts with `from` itself, and gives null for a null `from` or when nothing up to the root
// handles the kind.
GameObject* EventSystem::HandlerOf(PointerKind kind, GameObject* from) {
    for (GameObject* o = from; o; o = o->parent()) {
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->GetComponentAt(i);
            auto* h = dynamic_cast<PointerHandler*>(c);
            if (h && !c->destroyed() && c->enabled() && h->Handles(kind)) {
                return o;
            }
        }
    }
    return nullptr;
}

void EventSystem::PointerDown(Vec2 point, GameObject* target) {
    State& s = S();
    GameObject* hit = target ? target : Raycast(point);
    s.held = true;
    s.last = point;
    s.down_at = point;
    // A press outside the focused field, or on nothing, ends the typing before the press is
    // delivered; one on the field or its children leaves the focus alone.
    if (InputField* f = s.focus.get(); f && (!hit || !hit->IsChildOf(f->gameObject()))) {
        f->DeactivateInputField();
    }
    s.down_hit = hit;
    // Click and drag targets are looked up separately and may differ: a button inside a scrolling
    // list can be the first while the list is the second.
    s.click_target = HandlerOf(PointerKind::Click, hit);
    s.drag_target = HandlerOf(PointerKind::Drag, hit);
    if (!hit || !hit->activeInHierarchy()) {
        return;
    }
    PointerEvent e;
    e.position = point;
    e.hit = hit;
    Deliver(PointerKind::Down, HandlerOf(PointerKind::Down, hit), e);
}

void EventSystem::PointerUp(Vec2 point, GameObject* target) {
    State& s = S();
    GameObject* hit = target ? target : Raycast(point);
    s.held = false;
    s.last = point;
    PointerEvent e;
    e.position = point;
    e.hit = hit;
    // The release goes to what took the press, wherever the pointer is now.
    if (GameObject* pressed = s.down_hit.get(); pressed && pressed->activeInHierarchy()) {
        Deliver(PointerKind::Up, HandlerOf(PointerKind::Up, pressed), e);
    }
    // Read after Up was delivered, so an Up handler that destroys or deactivates the target also
    // prevents the click.
    GameObject* click = s.click_target.get();
    // Compares the handling objects, not the exact hits: pressing a button's label and releasing
    // on its icon still clicks the button, while releasing over another control does not.
    if (click && click->activeInHierarchy() && HandlerOf(PointerKind::Click, hit) == click) {
        Deliver(PointerKind::Click, click, e);
    }
    s.down_hit.reset();
    s.click_target.reset();
    s.drag_target.reset();
}

void EventSystem::PointerMove(Vec2 point) {
    State& s = S();
    // Taken before `last` is overwritten, so each event carries only the movement since the
    // previous one.
    Vec2 delta = point - s.last;
    s.last = point;
    GameObject* drag = s.drag_target.get();
    if (s.held && drag && drag->activeInHierarchy()) {
        // A press that has scrolled its list is no tap of what it began on.
        const Vec2 moved = point - s.down_at;
        // Compares squared lengths, which avoids a square root. A move of (6, 8) gives 100, not
        // above 10 * 10, and stays a click; (8, 8) gives 128 and cancels it. Moving back does not
        // restore the click, as the target is already gone.
        if (moved.x * moved.x + moved.y * moved.y > kDrag_Threshold * kDrag_Threshold) {
            s.click_target.reset();
        }
        PointerEvent e;
        e.position = point;
        e.delta = delta;
        e.hit = drag;
        Deliver(PointerKind::Drag, drag, e);
    }
}

void EventSystem::TypeText(const std::string& text) {
    if (InputField* f = TypingField()) {
        Fault::Guard(f, "a text handler", [f, &text] { f->Type(text); });
    }
}

void EventSystem::ComposeText(const std::string& composing) {
    if (InputField* f = TypingField()) {
        Fault::Guard(f, "a text handler", [f, &composing] { f->Compose(composing); });
    }
}

InputField* EventSystem::focused() {
    return S().focus.get();
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = S().focus.get();
    if (old == field) {
        return;
    }
    // Set before the old field is told, so its onEndEdit handlers already see the new focus, and a
    // nested SetFocus with the same field returns at once.
    S().focus = field;
    if (old) {
        Fault::Guard(old, "a text handler", [old] {
            old->Compose({}); // a composition never outlives the focus
            old->onEndEdit.Invoke(old->text());
        });
    }
}

void EventSystem::Reset() {
    // Drops the press and the focus silently: no Up event is delivered and onEndEdit is not run.
    S() = State{};
}

} // namespace engine
