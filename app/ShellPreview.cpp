#include "app/ShellPreview.h"

#include "engine/Application.h"
#include "engine/AudioListener.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "session/TClient_Cmds.h"
#include "session/THelper.h"
#include "session/TUsers.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TShell_Templates.h"

namespace app {

using engine::GameObject;
using engine::Vec2;

namespace {

constexpr const char* kLabels[ShellPreview::kWindows] = {"登入", "訊息", "通知", "忙碌", "斷線", "設定"};

GameObject* Node(const char* name, GameObject& parent, Vec2 position, Vec2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    obj->rectTransform()->anchoredPosition = position;
    obj->rectTransform()->sizeDelta = size;
    return obj;
}

engine::Text* Label(const char* name, GameObject& parent, const std::string& text, int size, Vec2 position,
                    Vec2 box) {
    auto* label = Node(name, parent, position, box)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

// A picture from the assets, or a plain panel of `color` while it is missing.
engine::Image* Picture(const char* name, GameObject& parent, const char* sprite, engine::Color color,
                       Vec2 position, Vec2 size) {
    auto* image = Node(name, parent, position, size)->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite(sprite);
    image->color = image->sprite ? engine::Color::White() : color;
    return image;
}

engine::Button* Add_Button(const char* name, GameObject& parent, const std::string& text, const char* sprite,
                           Vec2 position, Vec2 size) {
    auto* image = Picture(name, parent, sprite, {0.85f, 0.62f, 0.20f, 1}, position, size);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    Label((std::string(name) + "_Text").c_str(), *image->gameObject(), text, 26, {0, 0}, size);
    return button;
}

// The sign-in choice of the title scene: the game-services account or a guest.
GameObject* Build_Login(GameObject& canvas) {
    GameObject* root = Node("TLogin_Window", canvas, {0, 0}, {0, 0});
    root->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    root->AddComponent<engine::Image>()->color = {0, 0, 0, 0.45f};
    auto* border =
        Picture("Border_Object", *root, "UI/Dialog", {0.16f, 0.12f, 0.10f, 0.95f}, {0, 10}, {620, 420});
    GameObject& body = *border->gameObject();
    Picture("Logo", body, "Lobby/GameLogo", {0.9f, 0.7f, 0.2f, 1}, {0, 110}, {360, 140})->preserveAspect =
        true;
    Add_Button("GooglePlay_Button", body, "Google Play 登入", "UI/Button_Green", {0, -20}, {360, 72});
    Add_Button("GuestPlay_Button", body, "訪客登入", "UI/Button_Orange", {0, -110}, {360, 72});
    Label("BundleVersion_Text", body, "Ver:1.0(23)", 20, {230, -185}, {160, 30})->alignment =
        engine::TextAnchor::MiddleRight;
    for (const char* name : {"GooglePlay_Button", "GuestPlay_Button"}) {
        body.FindChild(name)->GetComponent<engine::Button>()->onClick.AddListener(
            [root] { root->SetActive(false); });
    }
    return root;
}

// A guest for the options window's card while nobody has signed in.
void Sample_Owner() {
    if (TUsers::Instance().Owner())
        return;
    TRet_Login guest;
    guest.UID = 10023;
    guest.NickName = "訪客10023";
    guest.Chip = 52000;
    TUsers::Instance().Decode_Data(guest);
}

} // namespace

void ShellPreview::Register(bool autoplay) {
    TShell_Templates::Register();
    engine::SceneManager::Register(kScene, [autoplay](GameObject& canvas) { Build(canvas, autoplay); });
    if (!engine::SceneManager::IsRegistered("ExitGame")) {
        engine::SceneManager::Register("ExitGame", [](GameObject&) { engine::Application::Quit(); });
    }
}

void ShellPreview::Build(GameObject& canvas, bool autoplay) {
    canvas.AddComponent<engine::AudioListener>();
    auto* back = Picture("BackGround_Image", canvas, "BackGround/BackGround1.fw", {0.05f, 0.28f, 0.18f, 1},
                         {0, 0}, {0, 0});
    back->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    back->raycastTarget = false;

    GameObject* title = Node("Title", canvas, {0, 300}, {900, 80});
    title->rectTransform()->anchorMin = title->rectTransform()->anchorMax = {0.5f, 0.5f};
    auto* heading =
        Label("Title_Text", *title, "<color=#ffd75e>象棋麻將</color> 介面預覽", 44, {0, 0}, {900, 80});
    heading->color = engine::Color::White();

    GameObject* row = Node("Preview_Buttons", canvas, {0, -300}, {1200, 80});
    row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 16;
    auto* preview = canvas.AddComponent<ShellPreview>();
    preview->autoplay_ = autoplay;
    for (int i = 0; i < kWindows; ++i) {
        const std::string name = "Preview_Button" + std::to_string(i);
        Add_Button(name.c_str(), *row, kLabels[i], "UI/Button_Blue", {0, 0}, {170, 70})
            ->onClick.AddListener([preview, i] { preview->Open(i); });
    }
    preview->login_ = Build_Login(canvas);

    // What a scene controller does when its scene starts.
    TMessage_Window::Off();
    TNoService_Window::Off();
    TBusy_Window::Off();
    TDiscount_Window::Off();
    TOptions_Window::Off();
    TFader_Image::Off();
}

void ShellPreview::Start() {
    // The title screen's music, as the lobby plays it.
    THelper::PlayMusic("Cuban_Sandwich", 0.5f, 0.5f, true);
    if (autoplay_) {
        StartCoroutine(Tour());
    }
}

engine::Sequence ShellPreview::Tour() {
    for (int i = 0;; i = (i + 1) % kWindows) {
        Open(i);
        co_await engine::Wait(1.5f);
    }
}

void ShellPreview::Close_All() {
    login_->SetActive(false);
    TMessage_Window::Off();
    TNoService_Window::Off();
    TBusy_Window::Off();
    TDiscount_Window::Off();
    TOptions_Window::Off();
}

void ShellPreview::Open(int index) {
    static constexpr const char* kNames[kWindows] = {"TLogin_Window", "TMessage_Window",  "TNoService_Window",
                                                     "TBusy_Window",  "TDiscount_Window", "TOptions_Window"};
    engine::Debug::Log(std::string("Preview: ") + kNames[index]);
    Close_All();
    switch (index) {
    case 0:
        login_->SetActive(true);
        login_->SetAsLastSibling();
        break;
    case 1:
        TMessage_Window::Instance()->Show(
            "離開遊戲?", "OK", [] { TMessage_Window::Off(); }, "Cancel", [] { TMessage_Window::Off(); });
        break;
    case 2:
        TNoService_Window::Instance()->Show("你已被請出房間，請選擇其他房間。", "OK", nullptr, "", nullptr);
        break;
    case 3:
        TBusy_Window::Instance()->Show();
        // Nothing answers here: the spinner goes after a while by itself.
        StartCoroutine([]() -> engine::Sequence {
            co_await engine::Wait(3);
            TBusy_Window::Off();
        });
        break;
    case 4:
        TDiscount_Window::Instance()->Show(
            "連線失敗，重新連線", "重試", [] {}, "離開",
            [] { TFader_Image::Instance()->FaderIn(0.5f, "ExitGame"); });
        break;
    default:
        Sample_Owner();
        TOptions_Window::Instance()->Show("Close", nullptr);
        break;
    }
}

} // namespace app
