/*
 * Holds the frame clocks as shared values that change only in Advance and Reset, so every reader
 * within a frame sees the same time.
 */
#include "engine/Time.h"

namespace engine {

namespace {
float g_delta = 0;
double g_time = 0;
double g_real = 0;
int g_frames = 0;
} // namespace

float Time::deltaTime() {
    return g_delta;
}

double Time::time() {
    return g_time;
}

double Time::realtimeSinceStartup() {
    return g_real;
}

int Time::frameCount() {
    return g_frames;
}

void Time::Advance(float dt, double real_dt) {
    // Negative steps count as 0, so neither clock runs backwards.
    g_delta = dt < 0 ? 0 : dt;
    g_time += g_delta;
    g_real += real_dt < 0 ? 0 : real_dt;
    ++g_frames;
}

void Time::Reset() {
    g_delta = 0;
    g_time = 0;
    g_real = 0;
    g_frames = 0;
}

} // namespace engine
