#pragma once

// The input of a frame.
//
// Contract: a backend (or a test) injects events at any time; they are the
// input of the next frame. At its start the frame loop hands pointer events
// to the event system in order (down and up on the top-most object under the
// pointer, a click when down and up meet the same control), typed text and
// the IME's composition (Compose: what is being composed, "" when it ends) to
// the focused text input, and keeps the keys pressed for GetKeyDown during that
// frame. Pointer positions are in canvas units. An event with a target object
// skips the hit test and goes to that object as if the pointer were over it
// (the headless backend's "click the object named X").

#include "engine/Math.h"
#include "engine/Weak.h"

#include <string>

namespace engine {

class Component;
class GameObject;

enum class Key { Back, Return, Backspace };

struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, Text, Compose };
    Type type = Type::PointerDown;
    Vec2 position;
    Key key = Key::Back;
    std::string text;
    Weak<GameObject> target;
    bool targeted = false;
};

class Input {
public:
    static void Inject(InputEvent event);

    // The key went down in this frame. The device back key is Key::Back
    // (Escape on a desktop).
    static bool GetKeyDown(Key key);
    static bool backKeyDown() { return GetKeyDown(Key::Back); }
    // The back key went down in this frame and goes to `handler` (the one
    // handler the event system picked, see BackKeyHandler.h); true once a frame.
    static bool TakeBackKey(const Component* handler);
    // Text typed in this frame.
    static const std::string& inputString();
    static Vec2 pointerPosition();
    static bool pointerHeld();
    // Events waiting for the next frame.
    static std::size_t pending();

    // The frame loop's input pass and its end.
    static void BeginFrame();
    static void EndFrame();
    static void Reset();
};

} // namespace engine
