#pragma once

#include "shell/TDialog_Window.h"

// The dialog shown when the connection to the game server fails or drops:
// a message with a retry and a leave button. A click runs the button's action
// and then closes the dialog at once.
class TDiscount_Window : public TWindow<TDiscount_Window, TDialog_Window> {
public:
    static constexpr const char* kLookup_Name = "TDiscount_Window";
    static constexpr const char* kTemplate = "Windows/TDiscount_Window";
    static constexpr const char* kClass_Name = "TDiscount_Window";

    struct Names : TDialog_Window::Names {
        static constexpr const char* Retry_Button = "Retry_Button";
        static constexpr const char* Retry_Button_Text = "Retry_Button_Text";
        static constexpr const char* Exit_Button = "Exit_Button";
        static constexpr const char* Exit_Button_Text = "Exit_Button_Text";
    };

    engine::Button*& Retry_Button = FFirst.Button;
    engine::Text*& Retry_Button_Text = FFirst.Text;
    engine::Button*& Exit_Button = FSecond.Button;
    engine::Text*& Exit_Button_Text = FSecond.Text;

    static void Build_Template(engine::GameObject& root);

    void Show(const std::string& message, const std::string& retry_label,
              std::function<void()> retry_callback, const std::string& exit_label,
              std::function<void()> exit_callback);
    void Hide(bool tween) override { Hide_Frame(tween); }

protected:
    void Awake() override;
    // The action first: a Show made inside it is closed by this hide, and
    // the controllers' retry only sets a pending state.
    void After_Click() override { Hide(false); }
};
