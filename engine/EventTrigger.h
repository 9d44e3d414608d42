#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/PointerHandler.h"

namespace engine {

// Pointer events of an object as handler lists (a talk button that acts on
// press and release). Only the kinds that have a handler are caught.
class EventTrigger : public Component, public PointerHandler {
public:
    Event<const PointerEvent&> onPointerDown;
    Event<const PointerEvent&> onPointerUp;
    Event<const PointerEvent&> onPointerClick;

    bool Handles(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;
};

} // namespace engine
