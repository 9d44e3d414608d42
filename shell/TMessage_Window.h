#pragma once

#include "engine/Image.h"
#include "shell/TWindow.h"

// The general question and message dialog. Its buttons run their callbacks
// and nothing else: callers close it with Off inside their callbacks, and a
// button without a callback leaves it open. The back key clicks Cancel.
class TMessage_Window : public TWindow<TMessage_Window> {
public:
    static constexpr const char* kLookup_Name = "Message_Window";
    static constexpr const char* kTemplate = "Windows/TMessage_Window";
    static constexpr const char* kClass_Name = "TMessage_Window";

    engine::Button* OK_Button = nullptr;
    engine::Text* OK_Button_Text = nullptr;
    engine::Button* Cancel_Button = nullptr;
    engine::Text* Cancel_Button_Text = nullptr;
    engine::Text* Message_Text = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback,
              const std::string& cancel_label, std::function<void()> cancel_callback);
    void ButtonOnClick(engine::Button* button);

    float Action_Time0() const { return FAction_Time0; }
    float Action_Time1() const { return FAction_Time1; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Image* FSelf_Image = nullptr;
    std::string FMessage;
    std::string FOK_Label;
    std::function<void()> FOK_callback;
    std::string FCancel_Label;
    std::function<void()> FCancel_callback;
    float FAction_Time0 = 0;
    float FAction_Time1 = 0;
};
