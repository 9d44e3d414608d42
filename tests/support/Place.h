#pragma once

// Objects of small test scenes, placed by their bottom-left corner in canvas
// units from the parent's bottom-left corner.

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"

#include <string>

namespace test_support {

// An empty object of `size` at `at` under `parent`.
inline engine::GameObject* Place(engine::GameObject* parent, const std::string& name, engine::Vec2 at,
                                 engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    auto* rect = o->rectTransform();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return o;
}

// The same with a picture: it is drawn and takes taps.
inline engine::GameObject* Place_Picture(engine::GameObject* parent, const std::string& name, engine::Vec2 at,
                                         engine::Vec2 size) {
    engine::GameObject* o = Place(parent, name, at, size);
    o->AddComponent<engine::Image>();
    return o;
}

} // namespace test_support
