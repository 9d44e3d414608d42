#pragma once

#include "shell/TWindow.h"

#include <functional>

// The sign-in choice of the title scene: the game-services account or a
// guest. It exists only in the scene that builds it (no template); the scene
// says what each button does.
class TLogin_Window : public TWindow<TLogin_Window> {
public:
    static constexpr const char* kLookup_Name = "TLogin_Window";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TLogin_Window";

    struct Names : TWindow_Base::Names {
        static constexpr const char* GooglePlay_Button = "GooglePlay_Button";
        static constexpr const char* GuestPlay_Button = "GuestPlay_Button";
        static constexpr const char* BundleVersion_Text = "BundleVersion_Text";
    };

    // The window under canvas, hidden, with the actions of its two buttons.
    static TLogin_Window* Build(engine::GameObject& canvas, std::function<void()> google_play,
                                std::function<void()> guest);

    engine::Button* GooglePlay_Button = nullptr;
    engine::Button* GuestPlay_Button = nullptr;
    engine::Text* BundleVersion_Text = nullptr;

    // Hides the banner strip, covers the canvas below the banner band, writes
    // the version and opens.
    void Show();

protected:
    void Awake() override;

private:
    std::function<void()> FGooglePlay_Action;
    std::function<void()> FGuest_Action;
};
