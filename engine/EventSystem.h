#pragma once

#include "engine/Math.h"
#include "engine/PointerHandler.h"

#include <string>

namespace engine {

class Component;
class GameObject;
class InputField;

// Routes pointer events to components (see PointerHandler) and keeps the
// focused text input. The hit test takes the top-most object, in drawing
// order (scene roots, then the persistent set; parents before children;
// later siblings in front), that is active, contains the point and has an
// enabled raycast-target graphic or a pointer-handling component, and is not
// clipped away by a RectMask above it.
//
// A press whose pointer moves more than kDrag_Threshold from where it began
// while a drag handler takes the movement (a list scrolled by a finger) is a
// drag, not a click: its release clicks nothing.
class EventSystem {
public:
    static constexpr float kDrag_Threshold = 10; // canvas units

    static GameObject* Raycast(Vec2 point);

    // target null: hit test at point.
    static void PointerDown(Vec2 point, GameObject* target = nullptr);
    static void PointerUp(Vec2 point, GameObject* target = nullptr);
    static void PointerMove(Vec2 point);
    static void TypeText(const std::string& text);
    static void ComposeText(const std::string& composing);

    // The component that gets this frame's back key (BackKeyHandler.h); null: none takes it.
    static Component* BackKeyOwner();

    // The nearest object from `from` up to the root with a component handling kind.
    static GameObject* HandlerOf(PointerKind kind, GameObject* from);

    static InputField* focused();
    static void SetFocus(InputField* field);

    static void Reset();
};

} // namespace engine
