#include "shell/TNoService_Window.h"

void TNoService_Window::Awake() {
    TWindow::Awake();
    OK_Button = Child_Component<engine::Button>("OK_Button");
    OK_Button_Text = Child_Component<engine::Text>("OK_Button_Text");
    Cancel_Button = Child_Component<engine::Button>("Cancel_Button");
    Cancel_Button_Text = Child_Component<engine::Text>("Cancel_Button_Text");
    Message_Text = Child_Component<engine::Text>("Message_Text");
    Border_Object = Child("Border_Object");
    OK_Button->onClick.AddListener([this] { ButtonOnClick(OK_Button); });
    Cancel_Button->onClick.AddListener([this] { ButtonOnClick(Cancel_Button); });
}

void TNoService_Window::Show(const std::string& message, const std::string& ok_label,
                             std::function<void()> ok_callback, const std::string& cancel_label,
                             std::function<void()> cancel_callback) {
    FMessage = message;
    FOK_Label = ok_label;
    FOK_callback = std::move(ok_callback);
    FCancel_Label = cancel_label;
    FCancel_callback = std::move(cancel_callback);
    FUpdate_Flag = true;
    Stretch_Below_Banner();
    Bring_To_Front();
    Scale_In(Border_Object, 0.5f, engine::Ease::ElasticOut);
    Play_Show_Sound(Show_AudioClip);
    gameObject()->SetActive(true);
}

void TNoService_Window::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Write_Dialog_Texts(
        Message_Text, FMessage,
        {{OK_Button, OK_Button_Text, FOK_Label}, {Cancel_Button, Cancel_Button_Text, FCancel_Label}});
}

void TNoService_Window::Hide(bool tween) {
    if (tween)
        Scale_Out(Border_Object, 0.25f, engine::Ease::ExponentialOut);
    else
        gameObject()->SetActive(false);
}

void TNoService_Window::ButtonOnClick(engine::Button* button) {
    auto callback = button == OK_Button ? FOK_callback : FCancel_callback;
    if (callback)
        callback();
    Hide(true);
}
