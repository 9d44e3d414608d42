/*
 * Builds a room tile and keeps its seat pictures in step with the room data of the lobby client.
 * Build writes the room index into the object's name, and Awake reads it back from there, loads
 * the seat sprites and finds the child images. Update_Room then asks Seat_Picture for a sprite
 * number per seat, so it needs Awake to have run.
 */
#include "lobby/TRoom_Button.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "lobby/TTitle_Client.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <cstdio>
#include <regex>

TRoom_Button* TRoom_Button::Build(engine::GameObject& grid, int index) {
    engine::GameObject& tile = *UiKit::Picture(grid, "Room_Button" + std::to_string(index), {0, 0}, {140, 84},
                                               "Lobby/RoomTile", {0.35f, 0.18f, 0.1f, 1})
                                    ->gameObject();
    tile.AddComponent<engine::Button>();
    // The number on the tile's tab, the four seats around its little table
    // (the player's own seat at the bottom, then counter-clockwise).
    UiKit::Label(tile, Names::Room_ID_Text, {-48, 27}, {34, 20}, 15, UiKit::kLight);
    constexpr engine::Vec2 seats[kSeats] = {{0, -27}, {31, 0}, {0, 27}, {-31, 0}};
    // The seat number ends the image's name, and Awake forms the same names to find them. The
    // images ignore pointer input so that a click reaches the tile's button.
    for (int s = 0; s < kSeats; ++s)
        UiKit::Picture(tile, std::string(Names::Guest_Image) + std::to_string(s), seats[s], {18, 18},
                       "Lobby/RoomSeat0", {0.5f, 0.5f, 0.5f, 1})
            ->raycastTarget = false;
    return tile.AddComponent<TRoom_Button>();
}

void TRoom_Button::Awake() {
    for (int i = 0; i < 3; ++i)
        Guest_Sprite_ary.push_back(engine::Resources::LoadSprite("Lobby/RoomSeat" + std::to_string(i)));
    // Static, so the pattern is compiled once and not again for each tile.
    static const std::regex pattern("Room_Button(\\d+)");
    std::smatch match;
    const std::string& name = gameObject()->name();
    FIndex = 0;
    // At most four digits are accepted, which keeps stoi from overflowing. "Room_Button12" gives
    // 12; a name without a number, or with a longer one, leaves the index at 0.
    if (std::regex_search(name, match, pattern) && match[1].length() <= 4)
        FIndex = std::stoi(match[1].str());
    Room_ID_Text = THelper::GetChild_Component<engine::Text>(gameObject(), Names::Room_ID_Text, true);
    // The label counts from 1 with two digits: index 0 reads 01 and index 29 reads 30. From 30 up
    // the label keeps its text.
    if (FIndex >= 0 && FIndex < 30) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", FIndex + 1);
        Room_ID_Text->text = number;
    }
    for (int s = 0; s < kSeats; ++s)
        Guest_Image_ary[s] = THelper::GetChild_Component<engine::Image>(
            gameObject(), std::string(Names::Guest_Image) + std::to_string(s), true);
}

int TRoom_Button::Seat_Picture(int index, int seat) {
    // The room list, the room or its seats may be absent or too short; each case returns picture 0
    // before anything is indexed.
    const auto& rooms = TTitle_Client::Instance().Room_Data_ary;
    if (!rooms || index < 0 || static_cast<std::size_t>(index) >= rooms->size())
        return 0;
    const auto& users = (*rooms)[static_cast<std::size_t>(index)].User_ary;
    if (!users || seat < 0 || static_cast<std::size_t>(seat) >= users->size())
        return 0;
    // An entry of 0 gives picture 1 and any other value picture 2. With entries {0, 57}, seats 0
    // to 3 give 1, 2, 0, 0.
    return (*users)[static_cast<std::size_t>(seat)] == 0 ? 1 : 2;
}

void TRoom_Button::Update_Room() {
    for (int s = 0; s < kSeats; ++s) {
        const int picture = Seat_Picture(FIndex, s);
        // The number is 0, 1 or 2, which fits the three sprites Awake loaded in that order.
        Guest_Image_ary[s]->sprite = Guest_Sprite_ary[static_cast<std::size_t>(picture)];
    }
}
