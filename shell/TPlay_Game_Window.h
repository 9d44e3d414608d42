#pragma once

#include "shell/TWindow.h"

namespace engine {
class Image;
}

// The table's backdrop: the picture of the area being played.
class TPlay_Game_Window : public TWindow<TPlay_Game_Window> {
public:
    static constexpr const char* kLookup_Name = "TPlay_Game_Window";
    static constexpr const char* kTemplate = "Windows/TPlay_Game_Window";
    static constexpr const char* kClass_Name = "TPlay_Game_Window";
    struct Names : TWindow_Base::Names {
        static constexpr const char* BackGround_Image = "BackGround_Image";
    };

    static void Build_Template(engine::GameObject& root);

    engine::Image* BackGround_Image = nullptr;

    // "BackGround/BackGround{area}.fw", over the canvas below the banner band, behind the table.
    void Show();

protected:
    void Awake() override;
};
