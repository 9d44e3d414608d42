#pragma once

#include "engine/WindowSettings.h"

struct SDL_Window;
struct SDL_WindowEvent;

namespace engine {

struct Texture;

// A desktop window as the player arranges it: full screen (SDL's desktop
// full screen) switched on and off, and the size it has as a plain window
// (neither maximised nor full screen) followed through its events, so that
// Settings() is what the next run restores.
class SdlWindowState {
public:
    // The stored settings made to fit the usable area of the first display.
    static WindowSettings FitToDisplay(const WindowSettings& stored);

    // `window` was just made at its plain size; `maximized` maximises it.
    SdlWindowState(SDL_Window* window, bool maximized);

    bool fullscreen() const;
    void ToggleFullscreen();
    // Follows a size change of the plain window.
    void Observe(const SDL_WindowEvent& event);
    WindowSettings Settings() const;
    // The picture the desktop shows for the window (its task bar, its title).
    void SetIcon(const Texture& picture);

private:
    bool Plain() const;

    SDL_Window* window_;
    int width_ = 0; // the plain window's size
    int height_ = 0;
    bool maximized_before_ = false; // when full screen was switched on
};

} // namespace engine
