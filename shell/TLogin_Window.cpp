/*
 * Builds the sign-in window and ties its two buttons to actions supplied by the caller. Build
 * creates the named children first, then adds the component and stores the actions in it; Awake
 * finds the children by those names and connects the clicks. A click runs its action and then
 * hides the window.
 */
#include "shell/TLogin_Window.h"

#include "shell/CurrentBundleVersion.h"
#include "shell/TAD_Image.h"
#include "shell/UiKit.h"

#include "engine/Image.h"

using engine::GameObject;

TLogin_Window* TLogin_Window::Build(GameObject& canvas, std::function<void()> google_play,
                                    std::function<void()> guest) {
    GameObject* root = UiKit::Node(canvas, kLookup_Name);
    UiKit::Stretch(*root);
    UiKit::Backdrop(*root, "UI/Backdrop", {0, 0, 0, 0.45f});
    GameObject& body =
        *UiKit::Picture(*root, Names::Border_Object, {0, 10}, {620, 420}, "UI/Dialog", UiKit::kFrame_Stand_In)
             ->gameObject();
    UiKit::Picture(body, "Logo", {0, 110}, {360, 140}, "Lobby/GameLogo", {0.9f, 0.7f, 0.2f, 1})
        ->preserveAspect = true;
    // The text object's name is derived from the button's, here "GooglePlay_Button_Text".
    UiKit::Push_Button(body, Names::GooglePlay_Button, {0, -20}, {360, 72}, UiKit::kGreen,
                       std::string(Names::GooglePlay_Button) + "_Text", "Google Play 登入", 26);
    UiKit::Push_Button(body, Names::GuestPlay_Button, {0, -110}, {360, 72}, UiKit::kOrange,
                       std::string(Names::GuestPlay_Button) + "_Text", "訪客登入", 26);
    UiKit::Label(body, Names::BundleVersion_Text, {190, -182}, {160, 30}, 20, UiKit::kInk,
                 engine::TextAnchor::MiddleRight);
    auto* window = root->AddComponent<TLogin_Window>();
    // The actions arrive after the component is added, so the click listeners read them from the
    // window at click time instead of capturing them in Awake.
    window->FGooglePlay_Action = std::move(google_play);
    window->FGuest_Action = std::move(guest);
    return window;
}

void TLogin_Window::Awake() {
    TWindow::Awake();
    GooglePlay_Button = Child_Component<engine::Button>(Names::GooglePlay_Button);
    GuestPlay_Button = Child_Component<engine::Button>(Names::GuestPlay_Button);
    BundleVersion_Text = Child_Component<engine::Text>(Names::BundleVersion_Text);
    engine::Weak<TLogin_Window> self(this);
    GooglePlay_Button->onClick.AddListener([self] {
        if (auto* w = self.get()) {
            // An empty action is skipped and the window still closes. The window is used again
            // after the action, so the action must not destroy it.
            if (w->FGooglePlay_Action)
                w->FGooglePlay_Action();
            w->Hide(false);
        }
    });
    GuestPlay_Button->onClick.AddListener([self] {
        if (auto* w = self.get()) {
            if (w->FGuest_Action)
                w->FGuest_Action();
            w->Hide(false);
        }
    });
}

void TLogin_Window::Show() {
    // Instance may return null, in which case there is no strip to hide.
    if (TAD_Image* strip = TAD_Image::Instance())
        strip->Hide();
    Stretch_Below_Banner();
    Bring_To_Front();
    BundleVersion_Text->text = std::string("Ver:") + CurrentBundleVersion::version;
    gameObject()->SetActive(true);
}
