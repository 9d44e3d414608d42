#include "shell/TMessage_Window.h"

#include "engine/Input.h"
#include "engine/Time.h"

void TMessage_Window::Awake() {
    TWindow::Awake();
    OK_Button = Child_Component<engine::Button>("OK_Button");
    OK_Button_Text = Child_Component<engine::Text>("OK_Button_Text");
    Cancel_Button = Child_Component<engine::Button>("Cancel_Button");
    Cancel_Button_Text = Child_Component<engine::Text>("Cancel_Button_Text");
    Message_Text = Child_Component<engine::Text>("Message_Text");
    FSelf_Image = GetComponent<engine::Image>();
    if (!FSelf_Image)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
    OK_Button->onClick.AddListener([this] { ButtonOnClick(OK_Button); });
    Cancel_Button->onClick.AddListener([this] { ButtonOnClick(Cancel_Button); });
}

void TMessage_Window::Show(const std::string& message, const std::string& ok_label,
                           std::function<void()> ok_callback, const std::string& cancel_label,
                           std::function<void()> cancel_callback) {
    Stretch_Below_Banner();
    Bring_To_Front();
    FMessage = message;
    FOK_Label = ok_label;
    FOK_callback = std::move(ok_callback);
    FCancel_Label = cancel_label;
    FCancel_callback = std::move(cancel_callback);
    Write_Dialog_Texts(
        Message_Text, FMessage,
        {{OK_Button, OK_Button_Text, FOK_Label}, {Cancel_Button, Cancel_Button_Text, FCancel_Label}});
    FAction_Time0 = 0.25f;
    FAction_Time1 = 0.25f;
    FSelf_Image->color = {0, 0, 0, 0};
    Play_Show_Sound(Show_AudioClip);
    gameObject()->SetActive(true);
}

void TMessage_Window::Update() {
    if (engine::Input::backKeyDown()) {
        // Whatever is connected to Cancel runs, even while the button is hidden.
        Cancel_Button->onClick.Invoke();
        return;
    }
    if (FAction_Time1 > 0) {
        FAction_Time1 = std::max(0.0f, FAction_Time1 - engine::Time::deltaTime());
        FSelf_Image->color = {0, 0, 0, 1 - FAction_Time1 / FAction_Time0};
    }
}

void TMessage_Window::ButtonOnClick(engine::Button* button) {
    // Copies: a callback may Show the dialog again and replace them.
    if (button == OK_Button) {
        if (auto callback = FOK_callback)
            callback();
    } else if (button == Cancel_Button) {
        if (auto callback = FCancel_callback)
            callback();
    }
}
