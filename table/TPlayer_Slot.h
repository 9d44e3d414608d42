#pragma once

#include "engine/Math.h"
#include "engine/Text.h"
#include "shell/UiKit.h"

#include <string>

struct TCmd_Player;
struct TUser;
class TProFile_Image;

// One player's picture, nickname and chips in the start and waiting windows:
// children "ProFile_Image{n}", "NickName_Text{n}" and "Chip_Text{n}" of the
// window's panel for slot n.
class TPlayer_Slot {
public:
    static std::string NickName_Name(int slot) { return "NickName_Text" + std::to_string(slot); }
    static std::string ProFile_Name(int slot) { return "ProFile_Image" + std::to_string(slot); }
    static std::string Chip_Name(int slot) { return "Chip_Text" + std::to_string(slot); }

    // Where a slot's parts go, from the picture's centre.
    struct Look {
        float picture = 120;
        float name_y = -84;
        float chip_y = -120;
        engine::Color name_ink = UiKit::kInk;
    };
    // Builds slot n's parts under `panel`, the picture centred at `position`.
    static void Build(engine::GameObject& panel, int slot, engine::Vec2 position, const Look& look);
    // Finds slot n's parts under `panel`.
    static TPlayer_Slot Look_Up(engine::GameObject* panel, int slot);

    engine::Text* NickName_Text = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* Chip_Text = nullptr;

    void Show_User(const TUser& user);
    // A computer player of the seat's avatar with `chips`.
    void Show_Computer(const TCmd_Player& player, int chips);

private:
    void Show(int sex, int image_no, const std::string& url, const std::string& name, int chips);
};
