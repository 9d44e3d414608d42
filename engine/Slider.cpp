/*
 * Keeps the value within its limits and moves the fill and the handle to match. The setters and
 * pointer input all end in Set, which places the parts before it raises the event.
 */
#include "engine/Slider.h"

#include "engine/RectTransform.h"

#include <cmath>

namespace engine {

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // The limits may be reversed: with minValue 10 and maxValue 0, the left end stands for 10.
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        v = std::round(v);
    }
    if (v == value_) {
        // Placed even for an equal value, as the limits or the rectangles may have changed.
        Place();
        return;
    }
    value_ = v;
    Place();
    if (notify) {
        onValueChanged.Invoke(v);
    }
}

void Slider::Place() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->SetAnchorsAndOffsets({0, 0}, {t, 1}, {0, 0}, {0, 0});
    }
    if (handleRect) {
        handleRect->anchorMin = {t, 0};
        handleRect->anchorMax = {t, 1};
        handleRect->anchoredPosition.x = 0;
    }
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * Clamp01(t));
}

void Slider::OnPointer(const PointerEvent& event) {
    if (!IsInteractable()) {
        return;
    }
    Rect r = rectTransform()->CanvasRect();
    if (r.width > 0) {
        // A press 50 units into a bar 200 wide gives 0.25.
        SetNormalizedValue((event.position.x - r.x) / r.width);
    }
}

} // namespace engine
