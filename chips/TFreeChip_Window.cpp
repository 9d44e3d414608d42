/*
 * Builds the congratulation window and runs it from show to close. Show only stores the texts and
 * raises FUpdate_Flag; the next Update writes them to the controls, lays the buttons out and
 * starts the coin coroutine, once for each raised flag. The button runs the stored callback and
 * then hides the window with a tween. Build names the child objects with the same Names constants
 * that Awake uses to look them up, so the two must change together.
 */
#include "chips/TFreeChip_Window.h"

#include "chips/TFlying_Coin.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <cmath>
#include <numbers>

using engine::GameObject;

GameObject* TFreeChip_Window::Build(GameObject& canvas) {
    GameObject& root = *UiKit::Node(canvas, kLookup_Name);
    UiKit::Stretch(root);
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    GameObject& border =
        *UiKit::Picture(root, Names::Border_Object, {0, -10}, {704, 500}, "UI/Dialog", UiKit::kFrame_Stand_In)
             ->gameObject();
    UiKit::Picture(border, Names::SexGirl_Image, {0, 70}, {240, 240}, "Lobby/FreeChip", UiKit::kGold)
        ->raycastTarget = false;
    UiKit::Label(border, Names::Message_Text, {0, -96}, {620, 60}, 32, UiKit::kInk);
    GameObject& row = *UiKit::Button_Row(border, {0, -180}, {600, 80});
    UiKit::Push_Button(row, Names::OK_Button, {0, 0}, {200, 64}, UiKit::kOrange, Names::OK_Button_Text);
    // The component comes last, when the children that Awake searches for are in place.
    auto* window = root.AddComponent<TFreeChip_Window>();
    window->Coin_Image_Prefab = &TFlying_Coin::Make;
    window->GetCoin_AudioClip = engine::Resources::LoadAudioClip("Sound/Coin");
    window->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/WindowShow");
    return &root;
}

TFreeChip_Window* TFreeChip_Window::Find_Or_Build() {
    if (TFreeChip_Window* window = Instance())
        return window;
    return Build(*Canvas())->GetComponent<TFreeChip_Window>();
}

void TFreeChip_Window::Awake() {
    TWindow::Awake();
    OK_Button = Child_Component<engine::Button>(Names::OK_Button);
    OK_Button_Text = Child_Component<engine::Text>(Names::OK_Button_Text);
    Message_Text = Child_Component<engine::Text>(Names::Message_Text);
    SexGirl_Image = Child_Component<engine::Image>(Names::SexGirl_Image);
    Border_Object = Child(Names::Border_Object);
    // The listener holds a weak reference instead of this, so a click after the window is gone
    // does nothing.
    engine::Weak<TFreeChip_Window> self(this);
    OK_Button->onClick.AddListener([self] {
        if (auto* window = self.get())
            window->ButtonOnClick();
    });
}

void TFreeChip_Window::Show(const std::string& message, const std::string& ok_label,
                            std::function<void()> ok_callback) {
    // Active first: a window its scene turned off before its first frame
    // looks its controls up as it becomes active.
    gameObject()->SetActive(true);
    FMessage = message;
    FOK_Label = ok_label;
    FOK_callback = std::move(ok_callback);
    // Emptied now so that the text of an earlier Show is not seen before Update writes the new
    // one.
    Message_Text->text.clear();
    FUpdate_Flag = true;
    OK_Button->interactable = true;
    Stretch_Below_Banner();
    Bring_To_Front();
    Scale_In(Border_Object, 0.5f, engine::Ease::ElasticOut);
    Play_Show_Sound(Show_AudioClip);
}

void TFreeChip_Window::Hide(bool tween) {
    if (tween)
        Scale_Out(Border_Object, 0.25f, engine::Ease::ExponentialOut);
    else
        gameObject()->SetActive(false);
}

// Once: a second tap during the closing animation does nothing.
void TFreeChip_Window::ButtonOnClick() {
    if (!OK_Button->interactable)
        return;
    OK_Button->interactable = false;
    // The exchange empties FOK_callback before the call, so the window no longer holds the action
    // while it runs; an empty callback is skipped.
    if (auto callback = std::exchange(FOK_callback, nullptr))
        callback();
    Hide(true);
}

void TFreeChip_Window::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Message_Text->text = FMessage;
    OK_Button_Text->text = FOK_Label;
    Relayout_Button_Group();
    StartCoroutine(Coroutine_GetFreeCoin());
}

engine::Sequence TFreeChip_Window::Coroutine_GetFreeCoin() {
    const float width = SexGirl_Image->rectTransform()->size().x;
    if (Coin_Image_Prefab) {
        for (int i = 0; i < kCoins; ++i) {
            TCoin_Flight* coin = Coin_Image_Prefab(*SexGirl_Image->gameObject());
            if (!coin)
                break;
            const float angle = engine::Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
            // A share of the picture's width: for 240 the coins land 48 to 108 from the centre,
            // which keeps their centres inside the picture's half width of 120.
            const float distance = engine::Random::Range(0.2f, 0.45f) * width;
            coin->Fly({0, 0}, {std::cos(angle) * distance, std::sin(angle) * distance}, 1.0f);
        }
    }
    // Coins made by TFlying_Coin last at most 1.0 s of flight plus 0.3 s of stay, so the sound
    // comes after the last one has gone.
    co_await engine::Wait(1.5f);
    THelper::PlaySound(GetCoin_AudioClip);
}
