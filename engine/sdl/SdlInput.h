#pragma once

union SDL_Event;

namespace engine {

class SdlRenderer;
class SdlWindowState;

// Turns SDL's events into the engine's input of the next frame: mouse and
// the first finger to pointer down, move and up at their canvas point (the
// event system finds the top-most object under it); Escape and the phone's
// back key to the back key; Return and Backspace to the focused field; text
// events (what the IME commits among them) to typed text and the IME's
// editing events to the field's composition; window close to quitting.
// F11 and Alt+Enter switch the window between full screen and a window
// (when it was given the window's state); a window uncovered or a renderer
// reset has the next frame drawn anew.
// While it lives, a gallery pick waits for the player: a picture file dropped
// on the window answers it, the back key cancels it (and is not passed on).
// Text input is switched on only while a text field has the focus, so that
// a phone shows its keyboard just then.
class SdlInput {
public:
    explicit SdlInput(SdlRenderer& renderer, SdlWindowState* window = nullptr);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Handles every waiting event.
    void Poll();
    // One event; false when it is not one the game takes.
    bool Handle(const SDL_Event& event);

private:
    void FollowFocus();
    void WindowEvent(const SDL_Event& event);
    // F11 or Alt+Enter: true when the key switched full screen.
    bool FullscreenKey(const SDL_Event& event);

    SdlRenderer& renderer_;
    SdlWindowState* window_;
    long long finger_ = -1; // the finger that drives the pointer, -1: none
    bool text_input_ = false;
};

} // namespace engine
