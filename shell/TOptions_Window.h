/*
 * Pairs the names of the window's child objects with pointers to their components, and declares
 * the handlers that its buttons, sliders and toggles report to. Show takes the label and action of
 * the OK button, and each has a member to live in after the call. The picture goes through a
 * callback shared by the whole program, so this header needs nothing from the layer that draws it.
 */
#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "shell/TWindow.h"

// A declaration is enough because TUser appears here only as a reference in a callback's
// signature; code that reads its fields needs the full type.
struct TUser;

// The options: music and sound switches and volumes, the two voice switches
// of the session, and the player's id, nickname, picture and chips.
class TOptions_Window : public TWindow<TOptions_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "TOptions_Window";
    static constexpr const char* kTemplate = "Windows/TOptions_Window";
    static constexpr const char* kClass_Name = "TOptions_Window";

    // Derives from the base names so that those of the base, such as Button_Group, stay reachable
    // through this Names too.
    struct Names : TWindow_Base::Names {
        static constexpr const char* OK_Button = "OK_Button";
        static constexpr const char* OK_Button_Text = "OK_Button_Text";
        static constexpr const char* Music_Button = "Music_Button";
        static constexpr const char* Music_Disabled_Image = "Music_Disabled_Image";
        static constexpr const char* Music_Slider = "Music_Slider";
        static constexpr const char* Sound_Button = "Sound_Button";
        static constexpr const char* Sound_Disabled_Image = "Sound_Disabled_Image";
        static constexpr const char* Sound_Slider = "Sound_Slider";
        static constexpr const char* Echo_Voice_Toggle = "Echo_Voice_Toggle";
        static constexpr const char* Report_Voice_Toggle = "Report_Voice_Toggle";
        static constexpr const char* ID_Text = "ID_Text";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Chip_Text = "Chip_Text";
    };

    engine::Button* OK_Button = nullptr;
    engine::Text* OK_Button_Text = nullptr;
    engine::Button* Music_Button = nullptr;
    engine::Image* Music_Disabled_Image = nullptr;
    engine::Slider* Music_Slider = nullptr;
    engine::Button* Sound_Button = nullptr;
    engine::Image* Sound_Disabled_Image = nullptr;
    engine::Slider* Sound_Slider = nullptr;
    engine::Toggle* Echo_Voice_Toggle = nullptr;
    engine::Toggle* Report_Voice_Toggle = nullptr;
    engine::Text* ID_Text = nullptr;
    // Held as a bare object, not an engine::Image, because Show_Picture takes the object and
    // leaves the choice of component to whoever installs it.
    engine::GameObject* ProFile_Image = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Chip_Text = nullptr;
    engine::GameObject* Border_Object = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    // How the picture of a user is shown on the "ProFile_Image" object; the
    // picture component lives in a layer above the shell and installs this.
    static inline std::function<void(engine::GameObject* picture, const TUser& user)> Show_Picture;

    static void Build_Template(engine::GameObject& root);

    void Show(const std::string& ok_label, std::function<void()> ok_callback);
    // With tween, the whole window scales to 0 over 0.5 s and then goes.
    void Hide(bool tween) override;
    // This and the slider handler receive the control that fired, so one method can serve several;
    // a bool alone would not tell the two toggles apart, hence a method for each.
    void ButtonOnClick(engine::Button* button);
    void SliderOnValueChanged(engine::Slider* slider);
    void Echo_Voice_ToggleonValueChanged(bool on);
    void Report_Voice_ToggleonValueChanged(bool on);

protected:
    void Awake() override;
    void Update() override;

private:
    void Fill();
    void Attach_Slider_Handlers();
    void Detach_Slider_Handlers();

    bool FUpdate_Flag = false;
    std::string FOK_Label;
    std::function<void()> FOK_callback;
    int FMusic_Slider_Handler = 0;
    int FSound_Slider_Handler = 0;
    int FEcho_Handler = 0;
    int FReport_Handler = 0;
};
