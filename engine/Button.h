#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

// A click runs onClick when the button is interactable.
class Button : public Selectable {
public:
    Event<> onClick;

    // The player's click (does nothing while not interactable). Code that must
    // run the handlers regardless calls onClick.Invoke().
    void Click();

    bool Handles(PointerKind kind) const override { return kind == PointerKind::Click; }
    void OnPointer(const PointerEvent& event) override;
};

} // namespace engine
