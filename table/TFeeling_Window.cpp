/*
 * Lays out the emote picker as a grid and sends the chosen emote to the server through TClient.
 * Build_Template creates the numbered buttons, and Awake finds them again by name and attaches the
 * clicks. Choosing an emote, the close button and the back key all hide the window at once,
 * without the closing tween.
 */
#include "table/TFeeling_Window.h"

#include "engine/Input.h"
#include "session/TClient.h"
#include "shell/UiKit.h"
#include "table/TFeeling_Button.h"

namespace {

constexpr int kColumns = 5;
constexpr float kCell = 112;

} // namespace

void TFeeling_Window::Build_Template(engine::GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.35f});
    engine::GameObject* border = UiKit::Node(root, Names::Border_Object, {0, 0}, {640, 540});
    UiKit::Dress(*border, "UI/Dialog", UiKit::kFrame_Stand_In);
    for (int n = 0; n < kEmotes; ++n) {
        // Columns are centred on x = 0 and rows go down from y = 150: n = 7 is column 2, row 1, so
        // it sits at (0, 38).
        const engine::Vec2 at{kCell * static_cast<float>(n % kColumns - 2),
                              150 - kCell * static_cast<float>(n / kColumns)};
        TFeeling_Button::Add(*border, false, n, at, 100);
    }
    UiKit::Push_Button(*border, Names::Close_Button, {290, 240}, {64, 64},
                       {"UI/Button_Close", UiKit::kLight, UiKit::kRed.stand_in}, "Close_Button_Text", "");
    root.AddComponent<TFeeling_Window>()->Show_AudioClip =
        engine::Resources::LoadAudioClip("Sound/WindowShow");
}

void TFeeling_Window::Awake() {
    TWindow::Awake();
    Close_Button = Child_Component<engine::Button>(Names::Close_Button);
    // The listeners hold a weak handle, so a click that comes after the window is gone does
    // nothing.
    engine::Weak<TFeeling_Window> self(this);
    // Stops at the first number without a button, so the names must run from 0 without a gap;
    // buttons past a gap would get no listener.
    for (int n = 0;; ++n) {
        auto* button = THelper::GetChild_Component<TFeeling_Button>(
            gameObject(), TFeeling_Button::Button_Name(false, n), false);
        if (!button)
            break;
        Feeling_List.push_back(button);
        button->Self_Button->onClick.AddListener([self, button] {
            if (!self || button->FIndex < 0)
                return;
            TClient::Instance().Req_Chat_Feeling(button->FIndex);
            self->Hide(false);
        });
    }
    Close_Button->onClick.AddListener([self] {
        if (self)
            self->Hide(false);
    });
}

void TFeeling_Window::Update() {
    if (engine::Input::TakeBackKey(this))
        Hide(false);
}

void TFeeling_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    Play_Show_Sound(Show_AudioClip);
    rectTransform()->anchoredPosition = {0, 0};
    // A tween still running from an earlier opening or closing would go on changing the scale
    // against the new one, so it is cancelled before the scale is set to zero.
    engine::Tween::CancelAll(gameObject());
    rectTransform()->localScale = {0, 0, 0};
    engine::Tween::Scale(rectTransform(), engine::Vec3::One(), 1).SetEase(engine::Ease::ElasticOut);
}

void TFeeling_Window::Hide(bool tween) {
    if (!gameObject()->activeSelf())
        return;
    if (!tween) {
        gameObject()->SetActive(false);
        return;
    }
    Scale_Out(gameObject(), 0.25f, engine::Ease::ExponentialOut);
}
