#pragma once

namespace engine {

// The clocks of the frame. Game time advances by each frame's deltaTime; real
// time is the wall clock since start-up (the headless backend steps both as
// the test says). A fade measures real time, timers and sequences game time.
class Time {
public:
    static float deltaTime();
    static double time();
    static double realtimeSinceStartup();
    // Frames begun since start-up; 1 during the first frame.
    static int frameCount();

    // The frame loop's clock step; tests do not call it (Headless::Step does).
    static void Advance(float dt, double real_dt);
    static void Reset();
};

} // namespace engine
