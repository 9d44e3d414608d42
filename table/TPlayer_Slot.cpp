/*
 * Lays out and fills one player's picture, name and chips inside a panel. Build creates the named
 * children, Look_Up later finds them by the same names, and both Show variants reduce their player
 * to the same five values for the private Show.
 */
#include "table/TPlayer_Slot.h"

#include "profile/TProFile_Image.h"
#include "session/TUser.h"
#include "shell/TFit_Text.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Cmds.h"
#include "table/TTessaro_Player.h"

namespace {

constexpr int kName_Font = 26;

} // namespace

// With the default look the picture reaches 60 below its centre, the name spans 66 to 102 and the
// chips 104 to 136, so the parts don't overlap.
void TPlayer_Slot::Build(engine::GameObject& panel, int slot, engine::Vec2 position, const Look& look) {
    TProFile_Image::Add(panel, ProFile_Name(slot), position, look.picture);
    UiKit::Label(panel, NickName_Name(slot), position + engine::Vec2{0, look.name_y}, {150, 36}, kName_Font,
                 look.name_ink)
        ->richText = false;
    UiKit::Label(panel, Chip_Name(slot), position + engine::Vec2{0, look.chip_y}, {150, 32}, 24, UiKit::kInk);
}

// The result holds plain pointers into the panel's children and is usable only while they exist.
TPlayer_Slot TPlayer_Slot::Look_Up(engine::GameObject* panel, int slot) {
    TPlayer_Slot found;
    found.NickName_Text = THelper::GetChild_Component<engine::Text>(panel, NickName_Name(slot), true);
    found.ProFile_Image = THelper::GetChild_Component<TProFile_Image>(panel, ProFile_Name(slot), true);
    found.Chip_Text = THelper::GetChild_Component<engine::Text>(panel, Chip_Name(slot), true);
    return found;
}

void TPlayer_Slot::Show_User(const TUser& user) {
    // A user without a picture address passes an empty one.
    Show(user.Sex, user.Image_No, user.Image_Url.value_or(""), user.Shown_Name(), user.Chip);
}

void TPlayer_Slot::Show_Computer(const TCmd_Player& player, int chips) {
    const TTessaro_Player::Computer_Look look = TTessaro_Player::Computer_Avatar(player.AvatarNo);
    Show(look.Sex, look.Image_No, "", TTessaro_Player::kComputer_Name, chips);
}

void TPlayer_Slot::Show(int sex, int image_no, const std::string& url, const std::string& name, int chips) {
    ProFile_Image->Show(sex, image_no, url);
    TFit_Text::Set(*NickName_Text, name, kName_Font);
    Chip_Text->text = THelper::Print_KM_Number(chips);
}
