#pragma once

#include "shell/TWindow.h"

// The dialog shown when the connection to the game server fails or drops:
// a message with a retry and a leave button. A click runs the button's action
// and then closes the dialog at once.
class TDiscount_Window : public TWindow<TDiscount_Window> {
public:
    static constexpr const char* kLookup_Name = "TDiscount_Window";
    static constexpr const char* kTemplate = "Windows/TDiscount_Window";
    static constexpr const char* kClass_Name = "TDiscount_Window";

    engine::Button* Retry_Button = nullptr;
    engine::Text* Retry_Button_Text = nullptr;
    engine::Button* Exit_Button = nullptr;
    engine::Text* Exit_Button_Text = nullptr;
    engine::Text* Message_Text = nullptr;
    engine::GameObject* Border_Object = nullptr;

    void Show(const std::string& message, const std::string& retry_label,
              std::function<void()> retry_callback, const std::string& exit_label,
              std::function<void()> exit_callback);
    void Hide(bool tween) override;
    void ButtonOnClick(engine::Button* button);

protected:
    void Awake() override;
    void Update() override;

private:
    bool FUpdate_Flag = false;
    std::string FMessage;
    std::string FRetry_Label;
    std::function<void()> FRetry_callback;
    std::string FExit_Label;
    std::function<void()> FExit_callback;
};
