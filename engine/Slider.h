#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue, dragged along the rectangle's width
// (left = min). Changing it raises onValueChanged; SetValueWithoutNotify does not.
class Slider : public Selectable {
public:
    Event<float> onValueChanged;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Shown parts that follow the value: the fill spans the bar from its left
    // edge to the value, the handle sits at the value.
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool Handles(PointerKind kind) const override {
        return kind == PointerKind::Down || kind == PointerKind::Drag;
    }
    void OnPointer(const PointerEvent& event) override;

private:
    void Set(float v, bool notify);
    void Place();
    float value_ = 0;
};

} // namespace engine
