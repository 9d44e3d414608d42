#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;

enum class PointerKind { Down, Up, Click, Drag };

struct PointerEvent {
    PointerKind kind = PointerKind::Click;
    Vec2 position;             // canvas units
    Vec2 delta;                // Drag: movement since the last event
    GameObject* hit = nullptr; // the object the pointer is over
};

// Implemented by components that take pointer events. The event system sends
// each event to the nearest object, from the one under the pointer up to the
// root, that has a component handling that kind; every such component of that
// object receives it. Handling a kind catches it even when the control is not
// interactable (a disabled button still covers what lies behind it).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool Handles(PointerKind kind) const = 0;
    virtual void OnPointer(const PointerEvent& event) = 0;
};

} // namespace engine
