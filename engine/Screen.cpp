/*
 * Holds the screen's size, density and sleep setting in file-level variables, which start at the
 * values Reset puts back.
 */
#include "engine/Screen.h"

#include "engine/SceneManager.h"

namespace engine {

namespace {
int g_width = Screen::kReferenceWidth;
int g_height = Screen::kReferenceHeight;
float g_dpi = 160;
int g_sleep = Screen::kSystemSetting;
} // namespace

int Screen::width() {
    return g_width;
}

int Screen::height() {
    return g_height;
}

float Screen::dpi() {
    return g_dpi;
}

void Screen::Set(int width, int height, float dpi) {
    g_width = width;
    g_height = height;
    g_dpi = dpi;
    // Comes after the new size is stored, because FitCanvas reads it back through width() and
    // height().
    SceneManager::FitCanvas();
}

int Screen::sleepTimeout() {
    return g_sleep;
}

void Screen::SetSleepTimeout(int value) {
    g_sleep = value;
}

void Screen::Reset() {
    Set(kReferenceWidth, kReferenceHeight, 160);
    g_sleep = kSystemSetting;
}

} // namespace engine
