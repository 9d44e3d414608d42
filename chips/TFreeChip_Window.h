#pragma once

#include "engine/Image.h"
#include "shell/TCoin_Flight.h"
#include "shell/TWindow.h"

#include <functional>
#include <string>

// The congratulation after a rewarded video: the amount the server granted
// and a shower of 100 coins from the picture's centre. It lives in the title
// scene (never made from a resource); its button runs its action once (it
// is not interactable after the first tap) and closes the window.
class TFreeChip_Window : public TWindow<TFreeChip_Window> {
public:
    static constexpr const char* kLookup_Name = "TFreeChip_Window";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TFreeChip_Window";
    struct Names : TWindow_Base::Names {
        static constexpr const char* OK_Button = "OK_Button";
        static constexpr const char* OK_Button_Text = "OK_Button_Text";
        static constexpr const char* Message_Text = "Message_Text";
        static constexpr const char* SexGirl_Image = "SexGirl_Image";
    };
    static constexpr int kCoins = 100;

    // The window in a scene: its object under canvas, active like every
    // window a scene places, until the scene's controller turns it off.
    static engine::GameObject* Build(engine::GameObject& canvas);
    // The window of the active scene, placed there first when the scene has none.
    static TFreeChip_Window* Find_Or_Build();

    engine::Button* OK_Button = nullptr;
    engine::Text* OK_Button_Text = nullptr;
    engine::Text* Message_Text = nullptr;
    engine::Image* SexGirl_Image = nullptr;
    engine::GameObject* Border_Object = nullptr;
    TCoin_Maker Coin_Image_Prefab;
    engine::AudioClipPtr GetCoin_AudioClip;
    engine::AudioClipPtr Show_AudioClip;

    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback);
    void Hide(bool tween) override;
    void ButtonOnClick();

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Sequence Coroutine_GetFreeCoin();

    bool FUpdate_Flag = false;
    std::string FMessage;
    std::string FOK_Label;
    std::function<void()> FOK_callback;
};
