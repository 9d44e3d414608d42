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
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TWaiting_Info_Window.h"

#include <cmath>
#include <numbers>

namespace {

// The sound every dialog with a show sound plays as it opens.
engine::AudioClipPtr Window_Show_Sound() {
    return engine::Resources::LoadAudioClip("Sound/WindowShow");
}

using engine::GameObject;
using engine::Vec2;

GameObject* Node(const char* name, GameObject& parent, Vec2 position, Vec2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    obj->rectTransform()->anchoredPosition = position;
    obj->rectTransform()->sizeDelta = size;
    return obj;
}

engine::Image* Picture(const char* name, GameObject& parent, Vec2 position, Vec2 size, engine::Color color) {
    auto* image = Node(name, parent, position, size)->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

engine::Text* Label(const char* name, GameObject& parent, Vec2 position, Vec2 size, int font_size = 28) {
    auto* text = Node(name, parent, position, size)->AddComponent<engine::Text>();
    text->fontSize = font_size;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return text;
}

void Stretched(GameObject& root) {
    root.rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// A framed body in the middle of the window.
GameObject* Border(GameObject& root, Vec2 size) {
    auto* border = Picture("Border_Object", root, {0, 0}, size, {0.16f, 0.12f, 0.10f, 0.95f});
    return border->gameObject();
}

void Add_Button(GameObject& row, const char* name, const char* text_name) {
    auto* image = Picture(name, row, {0, 0}, {200, 64}, {0.85f, 0.62f, 0.20f, 1});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    Label(text_name, *image->gameObject(), {0, 0}, {200, 64});
}

// The row of dialog buttons, centred again whenever one is hidden.
void Button_Row(GameObject& border, float y,
                std::initializer_list<std::pair<const char*, const char*>> buttons) {
    GameObject* row = Node("Button_Group", border, {0, y}, {600, 80});
    row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 40;
    for (const auto& [name, text_name] : buttons)
        Add_Button(*row, name, text_name);
}

void Message_Dialog(GameObject& root, std::initializer_list<std::pair<const char*, const char*>> buttons) {
    Stretched(root);
    GameObject* border = Border(root, {760, 420});
    Label("Message_Text", *border, {0, 60}, {680, 220}, 30);
    Button_Row(*border, -140, buttons);
}

void Build_Message_Window(GameObject& root) {
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0};
    Message_Dialog(root, {{"OK_Button", "OK_Button_Text"}, {"Cancel_Button", "Cancel_Button_Text"}});
    root.AddComponent<TMessage_Window>()->Show_AudioClip = Window_Show_Sound();
}

void Build_NoService_Window(GameObject& root) {
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
    Message_Dialog(root, {{"OK_Button", "OK_Button_Text"}, {"Cancel_Button", "Cancel_Button_Text"}});
    root.AddComponent<TNoService_Window>()->Show_AudioClip = Window_Show_Sound();
}

void Build_Discount_Window(GameObject& root) {
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
    Message_Dialog(root, {{"Retry_Button", "Retry_Button_Text"}, {"Exit_Button", "Exit_Button_Text"}});
    root.AddComponent<TDiscount_Window>();
}

void Build_Busy_Window(GameObject& root) {
    Stretched(root);
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0.4f};
    Picture("Loading_Image", root, {0, 0}, {48, 48}, engine::Color::White());
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const std::string name = "Busyindicator_Image" + std::to_string(i);
        Picture(name.c_str(), root, {0, 0}, {24, 24}, engine::Color::White());
    }
    root.AddComponent<TBusy_Window>();
}

void Build_Waiting_Info_Window(GameObject& root) {
    Stretched(root);
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0.3f};
    root.AddComponent<TWaiting_Info_Window>();
}

void Build_Fader_Image(GameObject& root) {
    Stretched(root);
    root.AddComponent<engine::Image>()->color = engine::Color::Black();
    root.AddComponent<TFader_Image>();
}

void Volume_Row(GameObject& border, float y, const char* button, const char* disabled, const char* slider) {
    auto* icon = Picture(button, border, {-260, y}, {72, 72}, engine::Color::White());
    icon->gameObject()->AddComponent<engine::Button>()->targetGraphic = icon;
    Picture(disabled, *icon->gameObject(), {0, 0}, {72, 72}, {0.8f, 0.1f, 0.1f, 0.8f});
    auto* bar = Picture(slider, border, {60, y}, {420, 32}, {0.4f, 0.4f, 0.4f, 1});
    bar->gameObject()->AddComponent<engine::Slider>()->targetGraphic = bar;
}

void Switch(GameObject& border, const char* name, Vec2 position) {
    auto* box = Picture(name, border, position, {56, 56}, engine::Color::White());
    box->gameObject()->AddComponent<engine::Toggle>()->targetGraphic = box;
}

void Build_Options_Window(GameObject& root) {
    Stretched(root);
    root.AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
    GameObject* border = Border(root, {860, 600});
    Picture("ProFile_Image", *border, {-300, 200}, {128, 128}, engine::Color::White());
    Label("ID_Text", *border, {60, 240}, {420, 40});
    Label("NickName_Text", *border, {60, 190}, {420, 40});
    Label("Chip_Text", *border, {60, 140}, {420, 40});
    Volume_Row(*border, 40, "Music_Button", "Music_Disabled_Image", "Music_Slider");
    Volume_Row(*border, -50, "Sound_Button", "Sound_Disabled_Image", "Sound_Slider");
    Switch(*border, "Echo_Voice_Toggle", {-200, -140});
    Switch(*border, "Report_Voice_Toggle", {200, -140});
    Button_Row(*border, -240, {{"OK_Button", "OK_Button_Text"}});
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
