#include "voice/TVoice_Window.h"

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Time.h"
#include "shell/UiKit.h"

namespace {

constexpr const char* kDefault_Device = ""; // the default microphone

} // namespace

// The window's art carries the microphone and the "let go to send" line;
// the progress bar sits between them.
void TVoice_Window::Build_Template(engine::GameObject& root) {
    root.rectTransform()->sizeDelta = {420, 336};
    engine::GameObject& border = *UiKit::Picture(root, Names::Border_Object, {0, 0}, {420, 336},
                                                 "UI/Voice/Window", UiKit::kFrame_Stand_In)
                                      ->gameObject();
    UiKit::Slider_Bar(border, Names::Slider_Bar, {0, -52}, {300, 16})->interactable = false;
    root.AddComponent<engine::AudioSource>();
    root.AddComponent<TVoice_Window>()->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/VoiceStart");
}

void TVoice_Window::Awake() {
    TWindow::Awake();
    Slider_Bar = Child_Component<engine::Slider>(Names::Slider_Bar);
    FAudio = gameObject()->GetComponent<engine::AudioSource>();
    if (!FAudio)
        FAudio = gameObject()->AddComponent<engine::AudioSource>();
}

void TVoice_Window::Show() {
    Play_Show_Sound(Show_AudioClip);
    rectTransform()->anchoredPosition = {0, 0};
    Bring_To_Front();
    // A press let go before the first recorded frame must not send the
    // previous message again.
    FAudio->clip.reset();
    gameObject()->SetActive(true);
    FUpdate_Flag = true;
    FTalk_Time = RECORD_TIME;
    Slider_Bar->SetValue(0);
}

void TVoice_Window::Hide(bool) {
    StopRecord();
    gameObject()->SetActive(false);
}

void TVoice_Window::Update() {
    if (FUpdate_Flag) {
        FUpdate_Flag = false;
        StartRecord();
    }
    if (FTalk_Time > 0) {
        FTalk_Time -= engine::Time::deltaTime();
        if (FTalk_Time < 0) {
            FTalk_Time = 0;
            StopRecord();
        }
        Slider_Bar->SetValue((RECORD_TIME - FTalk_Time) / RECORD_TIME);
    }
}

// Closed in any other way (the scene changes, a controller turns it off).
void TVoice_Window::OnDisable() {
    StopRecord();
}

void TVoice_Window::StartRecord() {
    FAudio->Stop();
    // Asked at every start: a microphone plugged in later is found.
    if (engine::Audio::Mic().Devices().empty()) {
        engine::Debug::Log("No Record Device!");
        return;
    }
    THelper::PauseMusic();
    FMusic_Paused = true;
    FAudio->loop = false;
    FAudio->mute = true;
    FAudio->clip = engine::Audio::Mic().Start(kDefault_Device, false, RECORD_TIME, kFrequency);
}

void TVoice_Window::StopRecord() {
    auto& mic = engine::Audio::Mic();
    if (mic.IsRecording(kDefault_Device))
        mic.End(kDefault_Device);
    if (FAudio)
        FAudio->Stop();
    // Also after the microphone stopped by itself at the end of its buffer.
    if (FMusic_Paused) {
        FMusic_Paused = false;
        THelper::UnpauseMusic();
    }
}

engine::AudioClipPtr TVoice_Window::Recorded_Clip() const {
    return FAudio ? FAudio->clip : nullptr;
}
