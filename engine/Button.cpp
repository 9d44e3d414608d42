/*
 * Turns a delivered click event into the onClick handlers while the control is interactable.
 */
#include "engine/Button.h"

namespace engine {

void Button::Click() {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

void Button::OnPointer(const PointerEvent& event) {
    if (event.kind == PointerKind::Click) {
        Click();
    }
}

} // namespace engine
