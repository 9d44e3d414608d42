/*
 * Builds a scene with a title, a row of buttons and the shell's windows, and shows one window at a
 * time with sample content. Register hands Build to the scene manager; Build makes the windows,
 * turns off those that have an Off and leaves a ShellPreview component on the canvas. Both the
 * buttons and the Tour coroutine go through Open, which closes what is showing before it shows the
 * window asked for. The index ties it together: labels, log names and the cases in Open must keep
 * the same order.
 */
#include "app/ShellPreview.h"

#include "app/HeadlessVoice.h"

#include "chips/TFreeChip_Window.h"
#include "engine/Application.h"
#include "engine/AudioListener.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "profile/TProFile_Window.h"
#include "session/TClient_Cmds.h"
#include "session/TUsers.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/THelper.h"
#include "shell/TLogin_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TShell_Templates.h"
#include "shell/UiKit.h"
#include "voice/TUser_Chat_Voice_Panel.h"
#include "voice/TVoice_Window.h"

#include <cmath>

namespace app {

using engine::GameObject;

namespace {

// Entry i labels the button that calls Open(i), so a new window needs an entry here, one in
// kNames, a case in Open and a larger kWindows.
constexpr const char* kLabels[ShellPreview::kWindows] = {"登入", "訊息", "通知", "忙碌", "斷線",
                                                         "設定", "個人", "錄音", "語音", "免費"};

// A guest for the options window's card while nobody has signed in.
void Sample_Owner() {
    // An owner who is already there is kept; the guest is put in once, and later calls return
    // here.
    if (TUsers::Instance().Owner())
        return;
    TRet_Login guest;
    guest.UID = 10023;
    guest.NickName = "訪客10023";
    guest.Chip = 52000;
    TUsers::Instance().Decode_Data(guest);
}

// Four seconds of a voice-like tone for the voice card.
engine::AudioClipPtr Sample_Voice() {
    return engine::AudioClip::FromSamples("Preview_Voice", HeadlessVoice::Hum(4), 1,
                                          HeadlessVoice::kFrequency);
}

} // namespace

void ShellPreview::Register(bool autoplay) {
    TShell_Templates::Register();
    TVoice_Window::Register_Template();
    TUser_Chat_Voice_Panel::Register_Template();
    // The flag is captured by value because the scene is built after Register has returned.
    engine::SceneManager::Register(kScene, [autoplay](GameObject& canvas) { Build(canvas, autoplay); });
}

void ShellPreview::Build(GameObject& canvas, bool autoplay) {
    canvas.AddComponent<engine::AudioListener>();
    UiKit::Cover(canvas, "BackGround_Image", "BackGround/BackGround1.fw", {0.05f, 0.28f, 0.18f, 1});

    GameObject* title = UiKit::Node(canvas, "Title", {0, 300}, {900, 80});
    UiKit::Pin(*title, {0.5f, 1});
    UiKit::Label(*title, "Title_Text", {0, 0}, {900, 80}, 44, UiKit::kLight, engine::TextAnchor::MiddleCenter,
                 "<color=#ffd75e>象棋麻將</color> 介面預覽");

    GameObject* row = UiKit::Node(canvas, "Preview_Buttons", {0, -300}, {1200, 80});
    UiKit::Pin(*row, {0.5f, 0});
    row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 16;
    // The component is made before the buttons because their listeners capture its pointer, and
    // autoplay_ is set here because Start reads it.
    auto* preview = canvas.AddComponent<ShellPreview>();
    preview->autoplay_ = autoplay;
    for (int i = 0; i < kWindows; ++i) {
        const std::string name = "Preview_Button" + std::to_string(i);
        // The position is zero for every button, as the row's layout group places them side by
        // side, 16 apart. The listener copies i, so button 3 still opens window 3 after the loop
        // has moved on.
        UiKit::Push_Button(*row, name, {0, 0}, {108, 70}, UiKit::kBlue, name + "_Text", kLabels[i], 26)
            ->onClick.AddListener([preview, i] { preview->Open(i); });
    }
    // The login window is closed through its game object, not through a static Off, so Close_All
    // needs this pointer.
    preview->login_ = TLogin_Window::Build(canvas, nullptr, nullptr)->gameObject();
    TProFile_Window::Build(canvas);
    TFreeChip_Window::Build(canvas);

    // What a scene controller does when its scene starts.
    TMessage_Window::Off();
    TNoService_Window::Off();
    TBusy_Window::Off();
    TDiscount_Window::Off();
    TOptions_Window::Off();
    TFader_Image::Off();
    TVoice_Window::Off();
    TUser_Chat_Voice_Panel::Off();
    TProFile_Window::Off();
    TFreeChip_Window::Off();
}

void ShellPreview::Start() {
    // The title screen's music, as the lobby plays it.
    THelper::PlayMusic("Cuban_Sandwich", 0.5f, 0.5f, true);
    if (autoplay_) {
        // The tour runs beside the buttons: a click opens its window at once, and the tour
        // replaces it at its next step.
        StartCoroutine(Tour());
    }
}

engine::Sequence ShellPreview::Tour() {
    // Goes round without end: after window 9, (9 + 1) % 10 is 0 again, so a round of ten windows
    // takes 15 seconds. The wait is what hands control back to the frame loop; without it the loop
    // would never leave this function.
    for (int i = 0;; i = (i + 1) % kWindows) {
        Open(i);
        co_await engine::Wait(1.5f);
    }
}

// Covers the ten windows that Open can show, the login window included. The fader is not one of
// them and is turned off only in Build.
void ShellPreview::Close_All() {
    login_->SetActive(false);
    TMessage_Window::Off();
    TNoService_Window::Off();
    TBusy_Window::Off();
    TDiscount_Window::Off();
    TOptions_Window::Off();
    TProFile_Window::Off();
    TVoice_Window::Off();
    TUser_Chat_Voice_Panel::Off();
    TFreeChip_Window::Off();
}

void ShellPreview::Open(int index) {
    static constexpr const char* kNames[kWindows] = {
        "TLogin_Window",          "TMessage_Window", "TNoService_Window", "TBusy_Window",
        "TDiscount_Window",       "TOptions_Window", "TProFile_Window",   "TVoice_Window",
        "TUser_Chat_Voice_Panel", "TFreeChip_Window"};
    engine::Debug::Log(std::string("Preview: ") + kNames[index]);
    // Closing comes before the switch, so opening the window that is already showing closes it and
    // shows it afresh.
    Close_All();
    switch (index) {
    case 0:
        TLogin_Window::Instance()->Show();
        break;
    case 1:
        // Both buttons need a callback that closes the window, since there is no game here to
        // leave.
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
            // The lambda captures nothing, so the coroutine holds no reference to a closure that
            // is gone when it resumes. In the tour the next Open closes the spinner after 1.5
            // seconds, and this later Off comes on top of that.
            co_await engine::Wait(3);
            TBusy_Window::Off();
        });
        break;
    case 4:
        // Retry has an empty callback because no connection exists to renew; the other button
        // fades over to the "ExitGame" scene.
        TDiscount_Window::Instance()->Show(
            "連線失敗，重新連線", "重試", [] {}, "離開",
            [] { TFader_Image::Instance()->FaderIn(0.5f, "ExitGame"); });
        break;
    case 5:
        // Has to come before Show, so that the card finds an owner when nobody has signed in.
        Sample_Owner();
        TOptions_Window::Instance()->Show("Close", nullptr);
        break;
    case 6:
        Sample_Owner();
        TProFile_Window::Show_For_Lobby();
        break;
    case 7:
        TVoice_Window::Instance()->Show();
        break;
    case 8:
        // The next line dereferences Owner(), which is null until somebody has signed in or the
        // sample guest is put in.
        Sample_Owner();
        TUser_Chat_Voice_Panel::Instance()->Show_Clip(*TUsers::Instance().Owner(), Sample_Voice());
        break;
    // Serves index 9, the last window.
    default:
        TFreeChip_Window::Instance()->Show("恭喜您，得到2K遊戲點數!!!", "OK", nullptr);
        break;
    }
}

} // namespace app
