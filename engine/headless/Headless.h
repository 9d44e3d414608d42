#pragma once

// The headless backend: no drawing, a clock the test steps, input the test
// injects.
//
//   Headless::Reset();
//   SceneManager::LoadScene("Title");
//   Headless::Click("OK_Button");   // input of the next frame
//   Headless::Step();               // one frame of 1/60 s
//
// Every Step is one frame of the engine's frame loop (Loop.h) with the given
// game and real time. Clicks by name find the first active object of that
// name (the active scene first, then the persistent set) and send down, up
// and click to it as if the pointer were over it, whatever lies in front;
// ClickAt hit-tests a canvas point like a real pointer. Sounds, music and
// HTTP are the services' own (their headless parts record what played).

#include "engine/Input.h"
#include "engine/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace engine::headless {

class Headless {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // A fresh engine (Loop::Reset) without the resources a test registered in
    // memory; scene and prefab registrations stay.
    static void Reset();

    static void Step(float dt = kFrame);
    // A frame whose real time differs from its game time (a slow frame).
    static void Step(float dt, double real_dt);
    static void Frames(int n, float dt = kFrame);
    // Frames of dt until at least `seconds` of game time have passed.
    static void RunFor(double seconds, float dt = kFrame);
    // Frames until done() holds (checked after each frame); false when
    // max_seconds of game time passed first.
    static bool RunUntil(const std::function<bool()>& done, double max_seconds = 10, float dt = kFrame);

    // The first active object of that name in the active scene, else in the persistent set.
    static GameObject* Find(std::string_view name);

    // ---- Input of the next frame; false when no active object has that name ----
    static bool Click(std::string_view name);
    static bool Click(GameObject* target);
    static bool PointerDown(std::string_view name);
    static bool PointerUp(std::string_view name);
    // Press on the object, move by delta (canvas units), release.
    static bool Drag(std::string_view name, Vec2 delta);
    static void ClickAt(Vec2 point);
    static void PointerDownAt(Vec2 point);
    static void PointerUpAt(Vec2 point);
    static void PointerMoveTo(Vec2 point);
    // The device back key.
    static void Back();
    static void Press(Key key);
    static void Type(const std::string& text);

    static void SetScreen(int width, int height, float dpi);
};

} // namespace engine::headless
