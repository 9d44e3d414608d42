/*
 * Switches toggles and keeps a group to one of them. Clicks and both setters end in Set, which
 * turns the others off first and raises its own event last. Toggle and group point at each other,
 * so each clears the other's pointer when destroyed.
 */
#include "engine/Toggle.h"

#include <algorithm>

namespace engine {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    // Done before the check for a change, so a mark assigned later is brought in line even when
    // the state stays the same.
    if (graphic) {
        graphic->SetEnabled(on);
    }
    if (is_on_ == on) {
        return;
    }
    is_on_ = on;
    if (on && group_) {
        // Walks a copy, since a handler called below may change the group's list.
        for (Toggle* other : std::vector<Toggle*>(group_->toggles_)) {
            if (other != this && other->is_on_) {
                other->is_on_ = false;
                if (other->graphic) {
                    other->graphic->SetEnabled(false);
                }
                if (notify) {
                    other->onValueChanged.Invoke(false);
                }
            }
        }
    }
    if (notify) {
        onValueChanged.Invoke(on);
    }
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_) {
        std::erase(group_->toggles_, this);
    }
    group_ = group;
    if (group_) {
        group_->toggles_.push_back(this);
    }
}

void Toggle::OnPointer(const PointerEvent& event) {
    if (event.kind != PointerKind::Click || !IsInteractable()) {
        return;
    }
    if (is_on_ && group_ && !group_->allowSwitchOff) {
        return; // the group keeps one toggle on
    }
    SetIsOn(!is_on_);
}

void Toggle::OnDestroy() {
    SetGroup(nullptr);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : toggles_) {
        t->group_ = nullptr;
    }
    toggles_.clear();
}

} // namespace engine
