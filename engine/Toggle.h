#pragma once

#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Selectable.h"

#include <vector>

namespace engine {

class ToggleGroup;

// An on/off control. Changing isOn (by a click or by code) raises
// onValueChanged with the new value; SetIsOnWithoutNotify does not. In a
// group, turning one toggle on turns the others off, and a click on the one
// that is on does nothing unless the group allows switching all off.
class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    // The mark that shows the toggle is on: enabled exactly while isOn.
    Graphic* graphic = nullptr;

    bool isOn() const { return is_on_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return group_; }
    void SetGroup(ToggleGroup* group);

    bool Handles(PointerKind kind) const override { return kind == PointerKind::Click; }
    void OnPointer(const PointerEvent& event) override;

protected:
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    bool is_on_ = false;
    ToggleGroup* group_ = nullptr;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;

protected:
    void OnDestroy() override;

private:
    friend class Toggle;
    std::vector<Toggle*> toggles_;
};

} // namespace engine
