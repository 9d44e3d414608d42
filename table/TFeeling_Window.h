#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Button.h"
#include "shell/TWindow.h"

#include <vector>

class TFeeling_Button;

// The emote picker of the table: twenty emote buttons; a pick sends it to the
// table (everyone sees it when the server's broadcast comes back) and closes.
// The back key closes it as its close button does.
class TFeeling_Window : public TWindow<TFeeling_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "TFeeling_Window";
    static constexpr const char* kTemplate = "Windows/TFeeling_Window";
    static constexpr const char* kClass_Name = "TFeeling_Window";
    static constexpr int kEmotes = 20;
    struct Names : TWindow_Base::Names {
        static constexpr const char* Close_Button = "Close_Button";
    };

    static void Build_Template(engine::GameObject& root);

    std::vector<TFeeling_Button*> Feeling_List;
    engine::Button* Close_Button = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    void Show();
    void Hide(bool tween) override;

protected:
    void Awake() override;
    void Update() override;
};
