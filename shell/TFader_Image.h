#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Image.h"
#include "engine/Sequence.h"
#include "shell/TWindow.h"

// The full-screen fader every scene change goes through: its image's opacity
// rises from 0 to full over real time and then the next scene loads. It stays
// covering the screen until the scene is replaced. While it is on (in front
// of everything), the back key does nothing.
class TFader_Image : public TWindow<TFader_Image>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "Fader_Image";
    static constexpr const char* kTemplate = "Windows/TFader_Image";
    static constexpr const char* kClass_Name = "TFader_Image";

    static void Build_Template(engine::GameObject& root);

    // Fades to full cover over `time` seconds, then loads the scene (none when
    // the name is empty). While the fader is already on, loads it at once.
    void FaderIn(float time, const std::string& scene_name);
    // The same, running `callback` in place of loading a scene.
    void FaderIn(float time, std::function<void()> callback);
    // Uncovers from full to 0, then hides the fader and runs the callback.
    void FaderOut(float time, std::function<void()> callback);
    // Covers the screen at once and stays.
    void Mask_On();
    // A fade is running.
    bool IsBusy() const { return FBuys_Flag; }

protected:
    void Awake() override;
    // Hiding the fader stops its fade, so it is no longer busy.
    void OnDisable() override;

private:
    void Cover_Everything();
    void Set_Opacity(float alpha);
    engine::Sequence Fade(float time, bool in, std::function<void()> done);

    bool FBuys_Flag = false;
    engine::Image* FSelf_Image = nullptr;
    engine::Color FDefault_Color;
};
