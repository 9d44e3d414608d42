#include "shell/TMessage_Window.h"

#include "engine/Input.h"
#include "engine/Time.h"

void TMessage_Window::Build_Template(engine::GameObject& root) {
    // Black, and clear until the window darkens it as it opens; the shade's
    // own alpha keeps the screen behind it in sight.
    UiKit::Backdrop(root, "UI/Shade", {0, 0, 0, 0});
    Build_Dialog(root, kDialog, kOK, kCancel);
    root.AddComponent<TMessage_Window>()->Show_AudioClip = Window_Show_Sound();
}

void TMessage_Window::Awake() {
    TWindow::Awake();
    Look_Up(kOK, kCancel, false);
    FSelf_Image = GetComponent<engine::Image>();
    if (!FSelf_Image)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
}

void TMessage_Window::Show(const std::string& message, const std::string& ok_label,
                           std::function<void()> ok_callback, const std::string& cancel_label,
                           std::function<void()> cancel_callback) {
    Stretch_Below_Banner();
    Bring_To_Front();
    Store(message, ok_label, std::move(ok_callback), cancel_label, std::move(cancel_callback));
    FUpdate_Flag = false;
    Write_Texts();
    FAction_Time0 = 0.25f;
    FAction_Time1 = 0.25f;
    FSelf_Image->color = {0, 0, 0, 0};
    Play_Show_Sound(Show_AudioClip);
    gameObject()->SetActive(true);
}

void TMessage_Window::Update() {
    if (engine::Input::TakeBackKey(this)) {
        // Whatever is connected to Cancel runs, even while the button is hidden.
        Cancel_Button->onClick.Invoke();
        return;
    }
    if (FAction_Time1 > 0) {
        FAction_Time1 = std::max(0.0f, FAction_Time1 - engine::Time::deltaTime());
        FSelf_Image->color = {0, 0, 0, 1 - FAction_Time1 / FAction_Time0};
    }
}
