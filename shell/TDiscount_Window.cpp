/*
 * Fills in the shared two-button dialog with a retry and an exit button over a dark backdrop. The
 * template and the lookup share one pair of specs, so the child names agree. Show stores its
 * input, places and activates the window, then scales the frame in.
 */
#include "shell/TDiscount_Window.h"

namespace {

constexpr TDialog_Window::Button_Spec kRetry{TDiscount_Window::Names::Retry_Button,
                                             TDiscount_Window::Names::Retry_Button_Text, UiKit::kGreen};
constexpr TDialog_Window::Button_Spec kExit{TDiscount_Window::Names::Exit_Button,
                                            TDiscount_Window::Names::Exit_Button_Text, UiKit::kRed};

} // namespace

void TDiscount_Window::Build_Template(engine::GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    Build_Dialog(root, kSmall_Dialog, kRetry, kExit);
    root.AddComponent<TDiscount_Window>();
}

void TDiscount_Window::Awake() {
    TWindow::Awake();
    Look_Up(kRetry, kExit, true);
}

void TDiscount_Window::Show(const std::string& message, const std::string& retry_label,
                            std::function<void()> retry_callback, const std::string& exit_label,
                            std::function<void()> exit_callback) {
    // The new actions count from here on, but the labels change only at the next Update of the
    // active dialog.
    Store(message, retry_label, std::move(retry_callback), exit_label, std::move(exit_callback));
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    Scale_In(Border_Object, 0.25f, engine::Ease::ExponentialOut);
}
