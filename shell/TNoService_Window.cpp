/*
 * Builds the notice dialog and opens it: Show stores texts and callbacks, scales the frame in with
 * an elastic ease and activates the window last.
 */
#include "shell/TNoService_Window.h"

void TNoService_Window::Build_Template(engine::GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    Build_Dialog(root, kDialog, kOK, kCancel);
    root.AddComponent<TNoService_Window>()->Show_AudioClip = Window_Show_Sound();
}

void TNoService_Window::Awake() {
    TWindow::Awake();
    Look_Up(kOK, kCancel, true);
}

void TNoService_Window::Show(const std::string& message, const std::string& ok_label,
                             std::function<void()> ok_callback, const std::string& cancel_label,
                             std::function<void()> cancel_callback) {
    // Both callbacks are moved away here, so the parameters must not be used further down.
    Store(message, ok_label, std::move(ok_callback), cancel_label, std::move(cancel_callback));
    Stretch_Below_Banner();
    Bring_To_Front();
    Scale_In(Border_Object, 0.5f, engine::Ease::ElasticOut);
    Play_Show_Sound(Show_AudioClip);
    gameObject()->SetActive(true);
}
