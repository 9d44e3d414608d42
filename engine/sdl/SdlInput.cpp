/*
 * Drains SDL's event queue once per Poll and passes each event on: pointer, key and text events
 * are injected into Input, window and reset events go to the renderer and the window state, and
 * dropped files or the back key may answer a waiting gallery pick. After the queue is empty,
 * FollowFocus brings SDL's text input in line with the focused field. Two things last between
 * calls: the finger that owns the pointer, and whether a field wanted text at the last Poll.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Platform.h"
#include "engine/RectTransform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindowState.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace engine {

namespace {

// Takes a canvas point; callers convert from window coordinates or finger fractions first.
void Pointer(InputEvent::Type type, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.position = at;
    Input::Inject(std::move(e));
}

void KeyDown(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    Input::Inject(std::move(e));
}

void TextEvent(InputEvent::Type type, const char* text) {
    InputEvent e;
    e.type = type;
    e.text = text ? text : "";
    Input::Inject(std::move(e));
}

// Judges by the extension alone, in any case, so "Photo.JPG" passes; the file is not opened.
bool IsPicture(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// The back key cancels a waiting gallery pick; false when none waits.
bool Back() {
    if (!Platform::AnswerPick(std::nullopt)) {
        return false;
    }
    Debug::Log("Gallery: cancelled with the back key");
    return true;
}

// The desktop's gallery: a picture dropped on the window answers the waiting pick.
bool Drop(const char* dropped) {
    const std::filesystem::path file = dropped ? dropped : "";
    // Checked before the pick is answered, so dropping some other file leaves the pick waiting for
    // another try. A null name becomes an empty path and ends here too.
    if (!IsPicture(file)) {
        Debug::Log("Gallery: not a picture: " + file.string());
        return false;
    }
    if (!Platform::AnswerPick(file.string())) {
        Debug::Log("Gallery: no pick waits, dropped " + file.string() + " is left alone");
        return false;
    }
    Debug::Log("Gallery: dropped " + file.string());
    return true;
}

} // namespace

SdlInput::SdlInput(SdlRenderer& renderer, SdlWindowState* window) : renderer_(renderer), window_(window) {
    // Compositions longer than an editing event holds come whole, as SDL_TEXTEDITING_EXT.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (!Platform::IsPhone()) {
        Platform::SetPicksWaitForPlayer(true);
    }
}

SdlInput::~SdlInput() {
    Platform::SetPicksWaitForPlayer(false);
}

void SdlInput::Poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
    // Runs even when no event came, since the focus can also change without one.
    FollowFocus();
}

bool SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Application::Quit();
        return true;
    case SDL_WINDOWEVENT:
        WindowEvent(event);
        return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        renderer_.Invalidate();
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them are skipped.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        Pointer(
            event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
            renderer_.WindowToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        Pointer(InputEvent::Type::PointerMove, renderer_.WindowToCanvas(static_cast<float>(event.motion.x),
                                                                        static_cast<float>(event.motion.y)));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        const long long id = static_cast<long long>(event.tfinger.fingerId);
        // Only a touch down can claim the pointer. If finger 3 holds it and finger 5 comes down, 5
        // is ignored, and it stays ignored after 3 lifts until it touches down anew.
        if (event.type == SDL_FINGERDOWN && finger_ < 0) {
            finger_ = id;
        }
        if (id != finger_) {
            return false; // a second finger does not move the pointer
        }
        // Finger positions are fractions of the window.
        const Letterbox box = renderer_.letterbox();
        // A touch at 0.5 in a renderer 800 wide is pixel 400, which the letterbox then maps to the
        // canvas.
        const Vec2 at = box.ToCanvas({event.tfinger.x * static_cast<float>(renderer_.width()),
                                      event.tfinger.y * static_cast<float>(renderer_.height())});
        Pointer(event.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                : event.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                             : InputEvent::Type::PointerMove,
                at);
        // Let go only after the PointerUp was sent; clearing it earlier would make the check above
        // drop the release.
        if (event.type == SDL_FINGERUP) {
            finger_ = -1;
        }
        return true;
    }
    case SDL_KEYDOWN:
        // Comes first, or Alt+Enter would also reach the focused field as Return.
        if (FullscreenKey(event)) {
            return true;
        }
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            // Repeats are swallowed: if the first press cancelled a pick, a repeat would find none
            // waiting and send Back to the game as well.
            if (!event.key.repeat && !Back()) {
                KeyDown(Key::Back);
            }
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            KeyDown(Key::Return);
            return true;
        // Repeats are let through here, so holding the key goes on erasing.
        case SDLK_BACKSPACE:
            KeyDown(Key::Backspace);
            return true;
        default:
            return false;
        }
    case SDL_TEXTINPUT:
        TextEvent(InputEvent::Type::Text, event.text.text);
        return true;
    case SDL_TEXTEDITING:
        TextEvent(InputEvent::Type::Compose, event.edit.text);
        return true;
    case SDL_TEXTEDITING_EXT:
        TextEvent(InputEvent::Type::Compose, event.editExt.text);
        // SDL allocates the text of this event and leaves it to the receiver to free, unlike the
        // fixed buffer in SDL_TEXTEDITING. The same event must therefore not be handled twice.
        SDL_free(event.editExt.text);
        return true;
    case SDL_DROPFILE: {
        const bool taken = Drop(event.drop.file);
        // The file name is the receiver's to free as well, and only once Drop is done reading it.
        SDL_free(event.drop.file);
        return taken;
    }
    default:
        return false;
    }
}

void SdlInput::WindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    // SDL sends this for every change of size, whether the user or the program made it;
    // SDL_WINDOWEVENT_RESIZED comes only for changes from outside.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        renderer_.UpdateScreen();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        renderer_.Invalidate(); // what the window showed may be gone
        break;
    default:
        break;
    }
    // The window state sees every window event, also those the switch passes over.
    if (window_) {
        window_->Observe(event.window);
    }
}

// Also true for a held key's repeats, which are taken without switching again; otherwise holding
// F11 would flip the window back and forth. Without a window state nothing is taken, and Alt+Enter
// counts as a plain Return.
bool SdlInput::FullscreenKey(const SDL_Event& event) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (!window_ || !(key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))) {
        return false;
    }
    if (!event.key.repeat) {
        window_->ToggleFullscreen();
    }
    return true;
}

void SdlInput::FollowFocus() {
    InputField* field = EventSystem::focused();
    // A focused field that is disabled or inactive counts as no field, so text input goes off with
    // it.
    const bool want = field != nullptr && field->isActiveAndEnabled();
    // SDL starts with text input on for desktops; it follows the focus from the first frame.
    const bool on = SDL_IsTextInputActive();
    // On a desktop SDL may already have text input on before any field had the focus; text_input_
    // is still false then, so the first field gets its rectangle set all the same.
    if (want && (!on || !text_input_)) {
        // The IME's candidate window opens next to the field.
        const Rect r = field->rectTransform()->CanvasRect();
        const Letterbox box = renderer_.letterbox();
        // The upper left corner is at r.y + r.height on the canvas, and SDL's rectangle starts
        // from that corner, in pixels.
        const Vec2 top_left = box.ToPixels({r.x, r.y + r.height});
        SDL_Rect at{static_cast<int>(top_left.x), static_cast<int>(top_left.y),
                    static_cast<int>(r.width * box.scale), static_cast<int>(r.height * box.scale)};
        SDL_SetTextInputRect(&at);
        SDL_StartTextInput();
    } else if (!want && on) {
        SDL_StopTextInput();
    }
    text_input_ = want;
}

} // namespace engine
