#pragma once

#include "shell/TWindow.h"

// The two reminder buttons of the lobby (more games, rate the app): a round
// button that drops in from above the top edge to its place.
class TReminder_Button : public TWindow_Base {
public:
    engine::RectTransform* Self_RectTransform = nullptr;
    engine::Button* Self_Button = nullptr;
    engine::AudioClipPtr Show_AudioClip;

protected:
    // The button's object, hidden, at `from` under the top edge of canvas.
    static engine::GameObject* Build_Button(engine::GameObject& canvas, const char* name, const char* sprite,
                                            engine::Vec2 from);
    void Look_Up();
    // In front, at the start, full size, its sound, then 0.5 s of elastic
    // drop to its place; it is active from the first step.
    void Slide_In();
    // Opens the page the config file names under `setting`, else `fallback`.
    static void Open_Page(const char* setting, const char* fallback);

    // Set by each button: where it starts and where it lands.
    engine::Vec2 FFrom_Position;
    engine::Vec2 FTo_Position;
};
