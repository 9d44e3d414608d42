/*
 * Answers which pointer kinds an object takes by counting the listeners of the matching event, and
 * hands an arriving event to that same list; Drag has no list, so Handles refuses it and OnPointer
 * drops it.
 */
#include "engine/EventTrigger.h"

namespace engine {

bool EventTrigger::Handles(PointerKind kind) const {
    switch (kind) {
    case PointerKind::Down:
        return onPointerDown.ListenerCount() > 0;
    case PointerKind::Up:
        return onPointerUp.ListenerCount() > 0;
    case PointerKind::Click:
        return onPointerClick.ListenerCount() > 0;
    case PointerKind::Drag:
        return false;
    }
    return false;
}

void EventTrigger::OnPointer(const PointerEvent& event) {
    switch (event.kind) {
    case PointerKind::Down:
        onPointerDown.Invoke(event);
        break;
    case PointerKind::Up:
        onPointerUp.Invoke(event);
        break;
    case PointerKind::Click:
        onPointerClick.Invoke(event);
        break;
    case PointerKind::Drag:
        break;
    }
}

} // namespace engine
