#pragma once

#include "engine/AudioSource.h"
#include "engine/Slider.h"
#include "shell/TWindow.h"

#include <string>
#include <vector>

// The recording window: open while the talk button is held. It records from
// the default microphone for at most 5 s at 16 kHz into its muted player's
// clip slot, pausing the music meanwhile. However the recording stops (the
// button let go, the 5 s limit, the window closed, the scene changed) the
// music it paused plays on. Other parts ask Is_Active to learn that the
// player is recording.
class TVoice_Window : public TWindow<TVoice_Window> {
public:
    static constexpr const char* kLookup_Name = "TVoice_Window";
    static constexpr const char* kTemplate = "Windows/TVoice_Window";
    static constexpr const char* kClass_Name = "TVoice_Window";
    struct Names : TWindow_Base::Names {
        static constexpr const char* Slider_Bar = "Slider_Bar";
    };

    static constexpr int RECORD_TIME = 5;
    static constexpr int kFrequency = 16000;

    static void Build_Template(engine::GameObject& root);

    engine::Slider* Slider_Bar = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    void Show();
    void Hide(bool tween) override;

    void StartRecord();
    void StopRecord();
    // What the last recording left in the clip slot; none when nothing was recorded.
    engine::AudioClipPtr Recorded_Clip() const;
    float Talk_Time() const { return FTalk_Time; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::AudioSource* FAudio = nullptr;
    bool FUpdate_Flag = false;
    float FTalk_Time = 0;
    bool FMusic_Paused = false;
};
