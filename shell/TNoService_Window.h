#pragma once

#include "shell/TWindow.h"

// A notice dialog with an animated frame: its texts are written on the first
// frame after Show, and a button runs its callback and then closes the dialog.
class TNoService_Window : public TWindow<TNoService_Window> {
public:
    static constexpr const char* kLookup_Name = "TNoService_Window";
    static constexpr const char* kTemplate = "Windows/TNoService_Window";
    static constexpr const char* kClass_Name = "TNoService_Window";

    engine::Button* OK_Button = nullptr;
    engine::Text* OK_Button_Text = nullptr;
    engine::Button* Cancel_Button = nullptr;
    engine::Text* Cancel_Button_Text = nullptr;
    engine::Text* Message_Text = nullptr;
    engine::GameObject* Border_Object = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback,
              const std::string& cancel_label, std::function<void()> cancel_callback);
    void Hide(bool tween) override;
    void ButtonOnClick(engine::Button* button);

protected:
    void Awake() override;
    void Update() override;

private:
    bool FUpdate_Flag = false;
    std::string FMessage;
    std::string FOK_Label;
    std::function<void()> FOK_callback;
    std::string FCancel_Label;
    std::function<void()> FCancel_callback;
};
