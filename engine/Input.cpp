/*
 * Turns injected events into the input of one frame. Injection only queues an event. BeginFrame
 * drops what the last frame left, delivers the queue to the event system while recording keys,
 * text and pointer, then picks who may take the back key. The queries read that shared state until
 * EndFrame clears keys and text; pointer position and held state carry over from frame to frame.
 */
#include "engine/Input.h"

#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"

#include <deque>
#include <set>

namespace engine {

namespace {

struct State {
    std::deque<InputEvent> queue;
    std::set<Key> down;
    std::string typed;
    Vec2 pointer;
    bool held = false;
    Weak<Component> back_owner;
    bool back_taken = false;
};

State& S() {
    static State state;
    return state;
}

} // namespace

void Input::Inject(InputEvent event) {
    S().queue.push_back(std::move(event));
}

bool Input::GetKeyDown(Key key) {
    return S().down.count(key) > 0;
}

// Succeeds only for the owner BeginFrame picked, and the flag set here turns down later calls
// until the next BeginFrame.
bool Input::TakeBackKey(const Component* handler) {
    State& s = S();
    if (s.back_taken || !GetKeyDown(Key::Back) || !handler || s.back_owner.get() != handler) {
        return false;
    }
    s.back_taken = true;
    return true;
}

const std::string& Input::inputString() {
    return S().typed;
}

Vec2 Input::pointerPosition() {
    return S().pointer;
}

bool Input::pointerHeld() {
    return S().held;
}

std::size_t Input::pending() {
    return S().queue.size();
}

namespace {

// The frame's queued input, delivered in order; events queued meanwhile wait for the next frame.
void Deliver_Queued(State& s) {
    std::deque<InputEvent> events;
    // Handlers called below may inject events; those land in the emptied queue, so this loop's
    // iterators stay valid.
    events.swap(s.queue);
    for (InputEvent& e : events) {
        GameObject* target = nullptr;
        if (e.targeted) {
            target = e.target.get();
            if (!target || !target->activeInHierarchy()) {
                continue; // the object went away before its frame
            }
        }
        switch (e.type) {
        case InputEvent::Type::PointerDown:
            s.pointer = e.position;
            s.held = true;
            EventSystem::PointerDown(e.position, target);
            break;
        case InputEvent::Type::PointerUp:
            s.pointer = e.position;
            s.held = false;
            EventSystem::PointerUp(e.position, target);
            break;
        case InputEvent::Type::PointerMove:
            s.pointer = e.position;
            EventSystem::PointerMove(e.position);
            break;
        case InputEvent::Type::KeyDown:
            // Recorded before the event system is told, so code it calls already sees the key as
            // down.
            s.down.insert(e.key);
            if (e.key == Key::Return) {
                EventSystem::TypeText("\n");
            } else if (e.key == Key::Backspace) {
                EventSystem::TypeText("\b");
            }
            break;
        case InputEvent::Type::Text:
            // Return and Backspace reach the event system as control characters but are not added
            // to this string.
            s.typed += e.text;
            EventSystem::TypeText(e.text);
            break;
        case InputEvent::Type::Compose:
            EventSystem::ComposeText(e.text);
            break;
        }
    }
}

} // namespace

void Input::BeginFrame() {
    State& s = S();
    s.down.clear();
    s.typed.clear();
    s.back_owner.reset();
    s.back_taken = false;
    // A quiet frame takes nothing out of the queue (and allocates nothing).
    if (!s.queue.empty())
        Deliver_Queued(s);
    // Asked after delivery, because the queue is what puts Back into the set.
    if (GetKeyDown(Key::Back)) {
        s.back_owner = EventSystem::BackKeyOwner();
    }
}

void Input::EndFrame() {
    S().down.clear();
    S().typed.clear();
    S().back_owner.reset();
}

void Input::Reset() {
    S() = State{};
    EventSystem::Reset();
}

} // namespace engine
