#pragma once

#include "engine/BackKeyHandler.h"
#include "shell/TWindow.h"

// The how-to-play page of the lobby: one picture of the rules with a close
// button. It exists only in the scene that builds it.
class THowToPlay_Window : public TWindow<THowToPlay_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "THowToPlay_Window";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "THowToPlay_Window";

    struct Names : TWindow_Base::Names {
        static constexpr const char* Page_Image = "Page_Image";
        static constexpr const char* Close_Button = "Close_Button";
    };

    static THowToPlay_Window* Build(engine::GameObject& canvas);

    engine::Button* Close_Button = nullptr;

    // Covers the canvas below the banner band, in front, and opens.
    void Show();

protected:
    void Awake() override;
    void Update() override;
};
