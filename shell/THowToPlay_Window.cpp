/*
 * Builds the rules page and closes it without animation on the close button or the back key. Build
 * lays out the children before adding the component, because Awake looks the button up by the same
 * name.
 */
#include "shell/THowToPlay_Window.h"

#include "engine/Input.h"
#include "shell/UiKit.h"

#include "engine/Image.h"

using engine::GameObject;

THowToPlay_Window* THowToPlay_Window::Build(GameObject& canvas) {
    GameObject* root = UiKit::Node(canvas, kLookup_Name);
    UiKit::Stretch(*root);
    UiKit::Backdrop(*root, "UI/Backdrop", {0, 0, 0, 0.6f});
    GameObject& page = *UiKit::Picture(*root, Names::Border_Object, {0, -10}, {1100, 620}, "UI/Panel",
                                       UiKit::kFrame_Stand_In)
                            ->gameObject();
    UiKit::Picture(page, Names::Page_Image, {0, -10}, {1020, 540}, "UI/HowToPlay", {0.95f, 0.9f, 0.8f, 1})
        ->preserveAspect = true;
    auto* close = UiKit::Picture(page, Names::Close_Button, {520, 280}, {84, 84}, "UI/Button_Close",
                                 {0.8f, 0.25f, 0.22f, 1});
    close->gameObject()->AddComponent<engine::Button>();
    return root->AddComponent<THowToPlay_Window>();
}

void THowToPlay_Window::Awake() {
    TWindow::Awake();
    Close_Button = Child_Component<engine::Button>(Names::Close_Button);
    // The listener holds the window weakly, so a click that comes after the window is gone does
    // nothing.
    engine::Weak<THowToPlay_Window> self(this);
    Close_Button->onClick.AddListener([self] {
        if (auto* w = self.get())
            w->Hide(false);
    });
}

void THowToPlay_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
}

void THowToPlay_Window::Update() {
    // The window passes itself as the handler and hides only when the call reports that it got the
    // key.
    if (engine::Input::TakeBackKey(this))
        Hide(false);
}
