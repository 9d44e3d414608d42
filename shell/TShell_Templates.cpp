#include "shell/TShell_Templates.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "shell/TAD_Image.h"
#include "shell/TBusy_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TWaiting_Info_Window.h"

#include <cstdio>
#include <string>

namespace {

// The sound every dialog with a show sound plays as it opens.
engine::AudioClipPtr Window_Show_Sound() {
    return engine::Resources::LoadAudioClip("Sound/WindowShow");
}

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The ink of texts written on the cream dialog frames.
constexpr Color kInk{0.36f, 0.20f, 0.09f, 1};

GameObject* Node(const char* name, GameObject& parent, Vec2 position, Vec2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    obj->rectTransform()->anchoredPosition = position;
    obj->rectTransform()->sizeDelta = size;
    return obj;
}

void Stretched(GameObject& root) {
    root.rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// A picture of the UI kit drawn untinted, or a plain panel of `color` while
// the picture is missing.
engine::Image* Picture(const char* name, GameObject& parent, Vec2 position, Vec2 size, const char* sprite,
                       Color color) {
    auto* image = Node(name, parent, position, size)->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite(sprite);
    image->color = image->sprite ? Color::White() : color;
    return image;
}

// The window's own full-window image: a white picture whose colour, set here
// and by the window's code, is all that shows.
engine::Image* Backdrop(GameObject& root, const char* sprite, Color color) {
    auto* image = root.AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite(sprite);
    image->color = color;
    return image;
}

engine::Text* Label(const char* name, GameObject& parent, Vec2 position, Vec2 size, int font_size,
                    Color color = Color::White(),
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    auto* text = Node(name, parent, position, size)->AddComponent<engine::Text>();
    text->fontSize = font_size;
    text->color = color;
    text->alignment = alignment;
    text->raycastTarget = false;
    return text;
}

// The framed body in the middle of the window.
GameObject* Border(GameObject& root, const char* sprite, Vec2 size) {
    return Picture("Border_Object", root, {0, 0}, size, sprite, {0.16f, 0.12f, 0.10f, 0.95f})->gameObject();
}

struct Dialog_Button {
    const char* name;
    const char* text_name;
    const char* sprite;
};

constexpr Vec2 kButton_Size{200, 64};

engine::Image* Add_Button(GameObject& parent, const Dialog_Button& b, Vec2 position, Vec2 size) {
    auto* image = Picture(b.name, parent, position, size, b.sprite, {0.85f, 0.62f, 0.20f, 1});
    image->gameObject()->AddComponent<engine::Button>()->targetGraphic = image;
    Label(b.text_name, *image->gameObject(), {0, 0}, size, 28);
    return image;
}

// The row of dialog buttons, centred again whenever one is hidden.
void Button_Row(GameObject& border, float y, std::initializer_list<Dialog_Button> buttons) {
    GameObject* row = Node("Button_Group", border, {0, y}, {600, 80});
    row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 40;
    for (const Dialog_Button& b : buttons)
        Add_Button(*row, b, {0, 0}, kButton_Size);
}

// A message above a row of buttons, on a frame of `size` (the picture's own
// proportions, so that its rounded corners stay round).
struct Dialog_Look {
    const char* frame;
    Vec2 size;
    float message_y;
    Vec2 message_size;
    float buttons_y;
};

constexpr Dialog_Look kDialog{"UI/Dialog", {704, 440}, 50, {600, 200}, -124};
constexpr Dialog_Look kSmall_Dialog{"UI/Dialog_Small", {598, 338}, 44, {520, 150}, -88};

void Message_Dialog(GameObject& root, const Dialog_Look& look, std::initializer_list<Dialog_Button> buttons) {
    Stretched(root);
    GameObject* border = Border(root, look.frame, look.size);
    Label("Message_Text", *border, {0, look.message_y}, look.message_size, 30, kInk);
    Button_Row(*border, look.buttons_y, buttons);
}

constexpr Dialog_Button kOK{"OK_Button", "OK_Button_Text", "UI/Button_Orange"};
constexpr Dialog_Button kCancel{"Cancel_Button", "Cancel_Button_Text", "UI/Button_Gray"};

void Build_Message_Window(GameObject& root) {
    // Black, and clear until the window darkens it as it opens.
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0});
    Message_Dialog(root, kDialog, {kOK, kCancel});
    root.AddComponent<TMessage_Window>()->Show_AudioClip = Window_Show_Sound();
}

void Build_NoService_Window(GameObject& root) {
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    Message_Dialog(root, kDialog, {kOK, kCancel});
    root.AddComponent<TNoService_Window>()->Show_AudioClip = Window_Show_Sound();
}

void Build_Discount_Window(GameObject& root) {
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    Message_Dialog(root, kSmall_Dialog,
                   {{"Retry_Button", "Retry_Button_Text", "UI/Button_Green"},
                    {"Exit_Button", "Exit_Button_Text", "UI/Button_Red"}});
    root.AddComponent<TDiscount_Window>();
}

void Build_Busy_Window(GameObject& root) {
    Stretched(root);
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.4f});
    Picture("Loading_Image", root, {0, 0}, {120, 120}, "UI/Busy/Center", Color::White());
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const std::string name = "Busyindicator_Image" + std::to_string(i);
        Picture(name.c_str(), root, {0, 0}, {40, 40}, "UI/Busy/Dot", Color::White());
    }
    root.AddComponent<TBusy_Window>();
}

void Build_Waiting_Info_Window(GameObject& root) {
    Stretched(root);
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.3f});
    root.AddComponent<TWaiting_Info_Window>();
}

void Build_Fader_Image(GameObject& root) {
    Stretched(root);
    // The fader keeps this colour and changes only its alpha.
    Backdrop(root, "UI/Fader", Color::Black());
    root.AddComponent<TFader_Image>();
}

// A switch button with its name written on it; the grey "disabled" picture
// covers it while the sound is off, under the name.
void Volume_Button(GameObject& border, Vec2 position, const char* button, const char* disabled,
                   const char* caption) {
    const Vec2 size{128, 52};
    auto* face = Picture(button, border, position, size, "UI/Button_Blue", Color::White());
    face->gameObject()->AddComponent<engine::Button>()->targetGraphic = face;
    Picture(disabled, *face->gameObject(), {0, 0}, size, "UI/Button_Gray", {0.8f, 0.1f, 0.1f, 0.8f})
        ->raycastTarget = false;
    const std::string caption_name = std::string(button) + "_Caption";
    Label(caption_name.c_str(), *face->gameObject(), {0, 0}, size, 26)->text = caption;
}

// A bar with its filled part and the knob at the value.
void Volume_Slider(GameObject& border, Vec2 position, const char* name) {
    constexpr Vec2 kBar{460, 20};
    auto* bar = Picture(name, border, position, kBar, "UI/Slider_Back", {0.4f, 0.4f, 0.4f, 1});
    auto* slider = bar->gameObject()->AddComponent<engine::Slider>();
    slider->targetGraphic = bar;
    if (!engine::Resources::LoadSprite("UI/Slider_Fill"))
        return; // the renderer draws its own fill and knob over a plain bar
    auto* fill = Picture("Fill", *bar->gameObject(), {0, 0}, {0, 0}, "UI/Slider_Fill", Color::White());
    fill->raycastTarget = false;
    slider->fillRect = fill->rectTransform();
    auto* handle =
        Picture("Handle", *bar->gameObject(), {0, 0}, {48, 48 - kBar.y}, "UI/Slider_Handle", Color::White());
    slider->handleRect = handle->rectTransform();
    slider->SetValueWithoutNotify(slider->value());
}

void Volume_Row(GameObject& border, float y, const char* button, const char* disabled, const char* slider,
                const char* caption) {
    Volume_Button(border, {-290, y}, button, disabled, caption);
    Volume_Slider(border, {100, y}, slider);
}

// A switch with what it does written beside it.
void Switch(GameObject& border, const char* name, Vec2 position, const char* caption) {
    auto* back = Picture(name, border, position, {96, 48}, "UI/Toggle_Off", Color::White());
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();
    toggle->targetGraphic = back;
    if (back->sprite) {
        auto* mark =
            Picture("On_Image", *back->gameObject(), {0, 0}, {96, 48}, "UI/Toggle_On", Color::White());
        mark->raycastTarget = false;
        toggle->graphic = mark;
        toggle->SetIsOnWithoutNotify(toggle->isOn());
    }
    const std::string caption_name = std::string(name) + "_Caption";
    Label(caption_name.c_str(), border, {position.x + 175, position.y}, {240, 48}, 26, kInk,
          engine::TextAnchor::MiddleLeft)
        ->text = caption;
}

void Owner_Card(GameObject& border) {
    Picture("ProFile_Image", border, {-290, 140}, {128, 128}, "Avatar/Placeholder", Color::White());
    constexpr auto kLeft = engine::TextAnchor::MiddleLeft;
    Label("NickName_Text", border, {10, 175}, {440, 44}, 32, kInk, kLeft);
    Label("ID_Text", border, {10, 130}, {440, 36}, 24, kInk, kLeft);
    Label("Chip_Text", border, {10, 92}, {440, 36}, 26, {0.72f, 0.45f, 0.05f, 1}, kLeft);
}

void Build_Options_Window(GameObject& root) {
    Stretched(root);
    Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    GameObject* border = Border(root, "UI/Panel", {900, 540});
    Owner_Card(*border);
    Volume_Row(*border, 10, "Music_Button", "Music_Disabled_Image", "Music_Slider", "音樂");
    Volume_Row(*border, -66, "Sound_Button", "Sound_Disabled_Image", "Sound_Slider", "音效");
    Switch(*border, "Echo_Voice_Toggle", {-300, -142}, "聽自己的語音");
    Switch(*border, "Report_Voice_Toggle", {90, -142}, "語音報牌");
    Button_Row(*border, -214, {{"OK_Button", "OK_Button_Text", "UI/Button_Blue"}});
    root.AddComponent<TOptions_Window>()->Show_AudioClip = Window_Show_Sound();
}

} // namespace

void TShell_Templates::Register() {
    engine::Resources::RegisterPrefab("Windows/TMessage_Window", Build_Message_Window);
    engine::Resources::RegisterPrefab("Windows/TNoService_Window", Build_NoService_Window);
    engine::Resources::RegisterPrefab("Windows/TDiscount_Window", Build_Discount_Window);
    engine::Resources::RegisterPrefab("Windows/TBusy_Window", Build_Busy_Window);
    engine::Resources::RegisterPrefab("Windows/TWaiting_Info_Window", Build_Waiting_Info_Window);
    engine::Resources::RegisterPrefab("Windows/TFader_Image", Build_Fader_Image);
    engine::Resources::RegisterPrefab("Windows/TOptions_Window", Build_Options_Window);
}

GameObject* TShell_Templates::Add_Busy_Image(GameObject& parent, float size) {
    GameObject* panel = Node("Busy_Image", parent, {0, 0}, {size, size});
    for (int i = 0; i < 12; ++i) {
        char sprite[16];
        std::snprintf(sprite, sizeof sprite, "UI/Loading/%02d", i);
        const std::string name = "Loading_Image" + std::to_string(i);
        auto* spoke = Picture(name.c_str(), *panel, {0, 0}, {0, 0}, sprite, Color::White());
        Stretched(*spoke->gameObject());
        spoke->raycastTarget = false;
    }
    panel->AddComponent<TBusy_Image>();
    return panel;
}

GameObject* TShell_Templates::Add_AD_Image(GameObject& canvas) {
    GameObject* strip = GameObject::Create("TAD_Image", &canvas);
    strip->rectTransform()->SetAnchorsAndOffsets({0, 1}, {1, 1}, {0, 0}, {0, 0});
    auto* image = strip->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite("UI/BannerStrip");
    image->color = image->sprite ? Color::White() : Color{0.12f, 0.08f, 0.06f, 1};
    strip->AddComponent<TAD_Image>();
    return strip;
}
