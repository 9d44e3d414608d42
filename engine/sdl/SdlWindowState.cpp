/*
 * The window's flags are read from SDL afresh at each question; kept here are just the last plain
 * size and whether the window was maximised when full screen began. The size is taken at
 * construction, on size events while plain and once more before full screen, so that Settings()
 * still has a size to restore while the window is maximised or full screen.
 */
#include "engine/sdl/SdlWindowState.h"

#include "engine/Debug.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <string>

namespace engine {

WindowSettings SdlWindowState::FitToDisplay(const WindowSettings& stored) {
    SDL_Rect area{};
    // SDL returns 0 on success; without bounds there is nothing to fit to, so the stored settings
    // pass unchanged.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) {
        return stored;
    }
    return stored.FittedTo(area.w, area.h);
}

SdlWindowState::SdlWindowState(SDL_Window* window, bool maximized) : window_(window) {
    // Read before maximising, or the maximised size would be kept as the plain one.
    SDL_GetWindowSize(window_, &width_, &height_);
    if (maximized && !fullscreen()) {
        SDL_MaximizeWindow(window_);
    }
}

bool SdlWindowState::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both of SDL's full
    // screen modes.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindowState::Plain() const {
    return (SDL_GetWindowFlags(window_) &
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlWindowState::ToggleFullscreen() {
    const bool to_full = !fullscreen();
    if (to_full) {
        // Taken before the switch, while the flags still describe the window being left.
        maximized_before_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        if (Plain()) {
            SDL_GetWindowSize(window_, &width_, &height_);
        }
    }
    if (SDL_SetWindowFullscreen(window_, to_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::Log(std::string("Window: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    if (!to_full && !maximized_before_ && width_ > 0 && height_ > 0) {
        SDL_SetWindowSize(window_, width_, height_); // back to its size, whatever the driver kept
    }
    Debug::Log(to_full ? "Window: full screen" : "Window: windowed");
}

void SdlWindowState::Observe(const SDL_WindowEvent& event) {
    // Maximising and full screen change the size too; without Plain() their sizes would replace
    // the one to go back to.
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED && Plain()) {
        SDL_GetWindowSize(window_, &width_, &height_);
    }
}

WindowSettings SdlWindowState::Settings() const {
    WindowSettings s;
    s.width = width_;
    s.height = height_;
    if (Plain()) {
        SDL_GetWindowSize(window_, &s.width, &s.height);
    }
    const Uint32 flags = SDL_GetWindowFlags(window_);
    s.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    s.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    return s;
}

void SdlWindowState::SetIcon(const Texture& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // The surface borrows the texture's pixels without copying them, at 4 bytes a pixel: a picture
    // 64 wide has rows of 256 bytes. Freeing the surface leaves the pixels alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width,
                                           picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Debug::Log(std::string("Window: no icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

} // namespace engine
