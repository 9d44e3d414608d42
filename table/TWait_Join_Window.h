#pragma once

#include "engine/BackKeyHandler.h"
#include "shell/TWindow.h"
#include "table/TPlayer_Slot.h"

#include <array>

#include <functional>

namespace engine {
class Slider;
}
class TTessaro_Client;
struct TCmd_Player;

// The waiting room: the four places of the table (the seated users, then
// computer players), a start button (play now with computer players), an
// exit button and the bar of the time left before the game starts anyway.
class TWait_Join_Window : public TWindow<TWait_Join_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "TWait_Join_Window";
    static constexpr const char* kTemplate = "Windows/TWait_Join_Window";
    static constexpr const char* kClass_Name = "TWait_Join_Window";

    struct Names : TWindow_Base::Names {
        static constexpr const char* Boarder_Object = "Boarder_Object";
        static constexpr const char* Start_Button = "Start_Button";
        static constexpr const char* Exit_Button = "Exit_Button";
        static constexpr const char* Timer_Bar = "Timer_Bar";
        static constexpr const char* Title_Text = "Title_Text";
    };

    static constexpr std::size_t kSlots = 4;
    static constexpr int kComputer_Chips = 1000000;
    static constexpr float kDefault_TimeOut = 60;

    static void Build_Template(engine::GameObject& root);
    // Where the two buttons go (the table controller's OnClick_TWait_Join_Window).
    static inline std::function<void(engine::Button*)> On_Button;

    engine::Button* Start_Button = nullptr;
    engine::Button* Exit_Button = nullptr;
    engine::Slider* Timer_Bar = nullptr;
    engine::GameObject* Boarder_Object = nullptr;
    std::array<TPlayer_Slot, kSlots> Slots;
    engine::AudioClipPtr Show_AudioClip;
    float FTimeOut_Max = 0;
    float FTimeOut = 0;

    // Opens with the wait the table client holds.
    void Show();
    void ButtonOnClick(engine::Button* button);
    void Hide(bool tween) override;
    // The window takes the back key and does nothing with it (its exit button leaves).

protected:
    void Awake() override;
    void Update() override;

private:
    static TCmd_Player Computer_Place(const TTessaro_Client& table, std::size_t place);
};
