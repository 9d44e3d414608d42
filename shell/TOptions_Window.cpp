/*
 * Builds and runs the settings window: music and sound switches with volume sliders, two voice
 * toggles and a card of the owner. Show stores the label and callback and raises a flag; the next
 * Update then calls Fill, which copies the stored settings into the controls. After that data runs
 * the other way, from clicks and slider moves into THelper's settings and from the toggles into
 * TClient. Fill must not set off that second path, so it detaches the slider handlers and sets the
 * toggles without notification.
 */
#include "shell/TOptions_Window.h"

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/UiKit.h"

namespace {

using engine::GameObject;
using engine::Vec2;

// A switch button with its name written on it; the grey "disabled" picture
// covers it while the sound is off, under the name.
void Volume_Button(GameObject& border, Vec2 position, const char* button, const char* disabled,
                   const char* caption) {
    // Button and cover share one size, so the grey picture covers the whole face.
    const Vec2 size{128, 52};
    GameObject& face = *UiKit::Push_Button(border, button, position, size, UiKit::kBlue,
                                           std::string(button) + "_Caption", caption, 26)
                            ->gameObject();
    // The cover must not catch clicks: it lies over the button, which has to stay clickable to
    // switch the sound on again.
    UiKit::Picture(face, disabled, {0, 0}, size, UiKit::kGray.sprite, {0.8f, 0.1f, 0.1f, 0.8f})
        ->raycastTarget = false;
    // The name stays on top of the grey cover.
    face.FindChild(std::string(button) + "_Caption")->SetAsLastSibling();
}

void Volume_Row(GameObject& border, float y, const char* button, const char* disabled, const char* slider,
                const char* caption) {
    Volume_Button(border, {-290, y}, button, disabled, caption);
    UiKit::Slider_Bar(border, slider, {100, y}, {460, 20});
}

// A switch with what it does written beside it.
void Captioned_Switch(GameObject& border, const char* name, Vec2 position, const char* caption) {
    // Placed by their centres, the switch ends at x + 48 and the caption starts at x + 175 - 120 =
    // x + 55, which leaves a gap of 7 units.
    UiKit::Switch(border, name, position, {96, 48});
    UiKit::Label(border, std::string(name) + "_Caption", {position.x + 175, position.y}, {240, 48}, 26,
                 UiKit::kInk, engine::TextAnchor::MiddleLeft, caption);
}

// The texts start without content and the picture as a placeholder; Fill writes them once there is
// an owner.
void Owner_Card(GameObject& border) {
    using Names = TOptions_Window::Names;
    UiKit::Picture(border, Names::ProFile_Image, {-290, 140}, {128, 128}, "Avatar/Placeholder");
    constexpr auto kLeft = engine::TextAnchor::MiddleLeft;
    UiKit::Label(border, Names::NickName_Text, {10, 175}, {440, 44}, 32, UiKit::kInk, kLeft);
    UiKit::Label(border, Names::ID_Text, {10, 130}, {440, 36}, 24, UiKit::kInk, kLeft);
    UiKit::Label(border, Names::Chip_Text, {10, 92}, {440, 36}, 26, {0.72f, 0.45f, 0.05f, 1}, kLeft);
}

} // namespace

// The children take their names from the constants that Awake looks them up by, so a new control
// needs its entry in Names and a lookup there.
void TOptions_Window::Build_Template(GameObject& root) {
    UiKit::Stretch(root);
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    GameObject& border =
        *UiKit::Picture(root, Names::Border_Object, {0, 0}, {900, 540}, "UI/Panel", UiKit::kFrame_Stand_In)
             ->gameObject();
    Owner_Card(border);
    Volume_Row(border, 10, Names::Music_Button, Names::Music_Disabled_Image, Names::Music_Slider, "音樂");
    Volume_Row(border, -66, Names::Sound_Button, Names::Sound_Disabled_Image, Names::Sound_Slider, "音效");
    Captioned_Switch(border, Names::Echo_Voice_Toggle, {-300, -142}, "聽自己的語音");
    Captioned_Switch(border, Names::Report_Voice_Toggle, {90, -142}, "語音報牌");
    GameObject& row = *UiKit::Button_Row(border, {0, -214}, {600, 80});
    UiKit::Push_Button(row, Names::OK_Button, {0, 0}, {200, 64}, UiKit::kBlue, Names::OK_Button_Text);
    root.AddComponent<TOptions_Window>()->Show_AudioClip =
        engine::Resources::LoadAudioClip("Sound/WindowShow");
}

void TOptions_Window::Awake() {
    TWindow::Awake();
    OK_Button = Child_Component<engine::Button>(Names::OK_Button);
    OK_Button_Text = Child_Component<engine::Text>(Names::OK_Button_Text);
    Music_Button = Child_Component<engine::Button>(Names::Music_Button);
    Music_Disabled_Image = Child_Component<engine::Image>(Names::Music_Disabled_Image);
    Music_Slider = Child_Component<engine::Slider>(Names::Music_Slider);
    Sound_Button = Child_Component<engine::Button>(Names::Sound_Button);
    Sound_Disabled_Image = Child_Component<engine::Image>(Names::Sound_Disabled_Image);
    Sound_Slider = Child_Component<engine::Slider>(Names::Sound_Slider);
    Echo_Voice_Toggle = Child_Component<engine::Toggle>(Names::Echo_Voice_Toggle);
    Report_Voice_Toggle = Child_Component<engine::Toggle>(Names::Report_Voice_Toggle);
    ID_Text = Child_Component<engine::Text>(Names::ID_Text);
    ProFile_Image = Child(Names::ProFile_Image);
    NickName_Text = Child_Component<engine::Text>(Names::NickName_Text);
    Chip_Text = Child_Component<engine::Text>(Names::Chip_Text);
    Border_Object = Child(Names::Border_Object);
    OK_Button->onClick.AddListener([this] { ButtonOnClick(OK_Button); });
    Music_Button->onClick.AddListener([this] { ButtonOnClick(Music_Button); });
    Sound_Button->onClick.AddListener([this] { ButtonOnClick(Sound_Button); });
    Attach_Slider_Handlers();
    FEcho_Handler = Echo_Voice_Toggle->onValueChanged.AddListener(
        [this](bool on) { Echo_Voice_ToggleonValueChanged(on); });
    FReport_Handler = Report_Voice_Toggle->onValueChanged.AddListener(
        [this](bool on) { Report_Voice_ToggleonValueChanged(on); });
}

// Keeps the handler ids so that Detach_Slider_Handlers can remove exactly these two. Call it only
// while they are detached: a second call would overwrite the ids, and the first pair could no
// longer be removed.
void TOptions_Window::Attach_Slider_Handlers() {
    FMusic_Slider_Handler =
        Music_Slider->onValueChanged.AddListener([this](float) { SliderOnValueChanged(Music_Slider); });
    FSound_Slider_Handler =
        Sound_Slider->onValueChanged.AddListener([this](float) { SliderOnValueChanged(Sound_Slider); });
}

void TOptions_Window::Detach_Slider_Handlers() {
    Music_Slider->onValueChanged.RemoveListener(FMusic_Slider_Handler);
    Sound_Slider->onValueChanged.RemoveListener(FSound_Slider_Handler);
}

void TOptions_Window::Show(const std::string& ok_label, std::function<void()> ok_callback) {
    FOK_Label = ok_label;
    FOK_callback = std::move(ok_callback);
    Play_Show_Sound(Show_AudioClip);
    Stretch_Below_Banner();
    Bring_To_Front();
    // An animated hide may be under way or have left the window at scale 0.
    engine::Tween::CancelAll(gameObject());
    rectTransform()->localScale = engine::Vec3::One();
    Scale_In(Border_Object, 1.0f, engine::Ease::ElasticOut);
    gameObject()->SetActive(true);
    // The controls are not written here but in the next Update, so each Show refreshes them from
    // the stored settings.
    FUpdate_Flag = true;
}

void TOptions_Window::Update() {
    if (FUpdate_Flag) {
        // Cleared before filling, so Fill runs once for each Show and does not overwrite the
        // controls on later frames.
        FUpdate_Flag = false;
        Fill();
    }
    // The back key counts as a click on OK: the callback runs and the window closes.
    if (engine::Input::TakeBackKey(this))
        ButtonOnClick(OK_Button);
}

void TOptions_Window::Fill() {
    // SetValue below could otherwise call SliderOnValueChanged, which saves settings and sets the
    // music volume. Every path through Fill has to reach the matching attach, or the sliders would
    // stop working.
    Detach_Slider_Handlers();
    Music_Disabled_Image->gameObject()->SetActive(!THelper::Music_Flag());
    Sound_Disabled_Image->gameObject()->SetActive(!THelper::Sound_Flag());
    Music_Slider->SetValue(THelper::Music_Silder_Volume());
    Sound_Slider->SetValue(THelper::Sound_Silder_Volume());
    // Without an owner the card keeps what it showed before.
    if (const TUser* owner = TUsers::Instance().Owner()) {
        ID_Text->text = "ID:" + std::to_string(owner->Id);
        // A missing nickname is shown as empty text.
        NickName_Text->text = owner->NickName.value_or("");
        Chip_Text->text = std::to_string(owner->Chip);
        if (Show_Picture)
            Show_Picture(ProFile_Image, *owner);
    }
    Attach_Slider_Handlers();
    // Filling the window must not change the session's switches.
    TClient& client = TClient::Instance();
    Echo_Voice_Toggle->SetIsOnWithoutNotify(client.Save_Echo_Voice());
    Report_Voice_Toggle->SetIsOnWithoutNotify(client.Save_Report_Voice());
    OK_Button_Text->text = FOK_Label;
}

void TOptions_Window::Hide(bool tween) {
    if (!tween) {
        gameObject()->SetActive(false);
        return;
    }
    // Ends an earlier tween on the window first, so that two do not drive its scale at once.
    engine::Tween::CancelAll(gameObject());
    // The window may be destroyed during the half second of the tween; the weak reference then
    // makes the completion do nothing.
    engine::Weak<TOptions_Window> self(this);
    engine::Tween::Scale(rectTransform(), {0, 0, 0}, 0.5f).OnComplete([self] {
        if (auto* window = self.get())
            window->OnComplete_Hiden();
    });
}

void TOptions_Window::ButtonOnClick(engine::Button* button) {
    if (button == OK_Button) {
        // Calls a copy, so the callback may replace FOK_callback, for example by calling Show,
        // without destroying the function that is running.
        if (auto callback = FOK_callback)
            callback();
        Hide(false);
    } else if (button == Music_Button) {
        THelper::Music_Flag(!THelper::Music_Flag());
        Music_Disabled_Image->gameObject()->SetActive(!THelper::Music_Flag());
        // Switching off sets the player's volume to 0 but does not stop the track; switching on
        // returns it to the slider's volume.
        engine::Audio::Music().SetVolume(THelper::Music_Volume());
    } else if (button == Sound_Button) {
        // No player needs updating here: the one-argument PlaySound asks for Sound_Volume at each
        // call, so the switch counts from the next effect.
        THelper::Sound_Flag(!THelper::Sound_Flag());
        Sound_Disabled_Image->gameObject()->SetActive(!THelper::Sound_Flag());
    }
}

void TOptions_Window::SliderOnValueChanged(engine::Slider* slider) {
    if (slider == Music_Slider) {
        // Moving a slider to a new value also turns the music back on. With music off and 0.5
        // stored, a move to 0.7 sets the flag, stores 0.7 and raises the player from 0 to 0.7; a
        // call with 0.5 leaves it off. The comparison must come before the store, or the two
        // values would already match.
        if (slider->value() != THelper::Music_Silder_Volume())
            THelper::Music_Flag(true);
        THelper::Music_Silder_Volume(slider->value());
        Music_Disabled_Image->gameObject()->SetActive(!THelper::Music_Flag());
        engine::Audio::Music().SetVolume(THelper::Music_Volume());
    } else if (slider == Sound_Slider) {
        // The same rule as for music, again compared before storing; the new volume is picked up
        // by the next effect.
        if (slider->value() != THelper::Sound_Silder_Volume())
            THelper::Sound_Flag(true);
        THelper::Sound_Silder_Volume(slider->value());
        Sound_Disabled_Image->gameObject()->SetActive(!THelper::Sound_Flag());
    }
}

void TOptions_Window::Echo_Voice_ToggleonValueChanged(bool on) {
    // Saved at once, without waiting for OK. Fill's silent setting of the toggle does not arrive
    // here.
    TClient::Instance().Save_Echo_Voice(on);
}

void TOptions_Window::Report_Voice_ToggleonValueChanged(bool on) {
    TClient::Instance().Save_Report_Voice(on);
}
