#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/TWindow.h"
#include "table/TPlayer_Slot.h"

#include <array>
#include <vector>

class TTessaro_Client;

// The window that introduces the four players when a game starts: the
// signed-in player in slot 0 and the others after in player order, each
// with their seat wind, and the table's base bet.
class TStart_Game_Window : public TWindow<TStart_Game_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "TStart_Game_Window";
    static constexpr const char* kTemplate = "Windows/TStart_Game_Window";
    static constexpr const char* kClass_Name = "TStart_Game_Window";
    static constexpr int kSlots = 4;
    struct Names : TWindow_Base::Names {
        static constexpr const char* BaseBet_Text = "BaseBet_Text";
        static std::string Wind_Image(int slot) { return "Wind_Image" + std::to_string(slot); }
    };

    static void Build_Template(engine::GameObject& root);
    // "底<color='#ff0000'>{0}</color>點/台<color='#ff0000'>{0}</color>點" with the base bet.
    static std::string Base_Bet_Text(int base_bet);

    std::array<TPlayer_Slot, kSlots> Slots;
    std::array<engine::Image*, kSlots> Wind_Image_ary{};
    engine::Text* BaseBet_Text = nullptr;
    engine::GameObject* Border_Object = nullptr;
    std::vector<engine::SpritePtr> Wind_Sprite_ary;
    engine::AudioClipPtr Show_AudioClip;

    void Show();
    void Hide(bool tween) override;
    // The slot of player number n: the signed-in player's number goes to slot 0.
    static int Get_Player_Idx(const TTessaro_Client& client, int player_no);

protected:
    void Awake() override;

private:
    void Fill_Slot(int player_no);
};
