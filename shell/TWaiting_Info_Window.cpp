/*
 * Dims the canvas below the banner with a translucent backdrop, placed in front of its siblings
 * before it is activated.
 */
#include "shell/TWaiting_Info_Window.h"

#include "shell/UiKit.h"

void TWaiting_Info_Window::Build_Template(engine::GameObject& root) {
    UiKit::Stretch(root);
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.3f});
    root.AddComponent<TWaiting_Info_Window>();
}

void TWaiting_Info_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
}
