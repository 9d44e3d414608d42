#include "shell/TDiscount_Window.h"

void TDiscount_Window::Awake() {
    TWindow::Awake();
    Retry_Button = Child_Component<engine::Button>("Retry_Button");
    Retry_Button_Text = Child_Component<engine::Text>("Retry_Button_Text");
    Exit_Button = Child_Component<engine::Button>("Exit_Button");
    Exit_Button_Text = Child_Component<engine::Text>("Exit_Button_Text");
    Message_Text = Child_Component<engine::Text>("Message_Text");
    Border_Object = Child("Border_Object");
    Retry_Button->onClick.AddListener([this] { ButtonOnClick(Retry_Button); });
    Exit_Button->onClick.AddListener([this] { ButtonOnClick(Exit_Button); });
}

void TDiscount_Window::Show(const std::string& message, const std::string& retry_label,
                            std::function<void()> retry_callback, const std::string& exit_label,
                            std::function<void()> exit_callback) {
    FMessage = message;
    FRetry_Label = retry_label;
    FRetry_callback = std::move(retry_callback);
    FExit_Label = exit_label;
    FExit_callback = std::move(exit_callback);
    FUpdate_Flag = true;
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    Scale_In(Border_Object, 0.25f, engine::Ease::ExponentialOut);
}

void TDiscount_Window::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Write_Dialog_Texts(
        Message_Text, FMessage,
        {{Retry_Button, Retry_Button_Text, FRetry_Label}, {Exit_Button, Exit_Button_Text, FExit_Label}});
}

void TDiscount_Window::Hide(bool tween) {
    if (tween)
        Scale_Out(Border_Object, 0.25f, engine::Ease::ExponentialOut);
    else
        gameObject()->SetActive(false);
}

void TDiscount_Window::ButtonOnClick(engine::Button* button) {
    // The action first: a Show made inside it is closed by the hide below,
    // and the controllers' retry only sets a pending state.
    auto callback = button == Retry_Button ? FRetry_callback : FExit_callback;
    if (callback)
        callback();
    Hide(false);
}
