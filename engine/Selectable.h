#pragma once

#include "engine/Component.h"
#include "engine/PointerHandler.h"

namespace engine {

class Graphic;

// Base of the controls: a flag that says whether the player can use it.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    // The graphic that shows the control (a renderer may grey it out).
    Graphic* targetGraphic = nullptr;

    // Interactable, enabled and in an active hierarchy.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

} // namespace engine
