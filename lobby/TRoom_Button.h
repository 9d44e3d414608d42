#pragma once

#include "engine/Component.h"
#include "engine/Sprite.h"

#include <array>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

// One room's tile in the room grid: its number and four seat pictures
// (no room data, an empty seat, a seated player).
class TRoom_Button : public engine::Component {
public:
    static constexpr int kSeats = 4;
    struct Names {
        static constexpr const char* Room_ID_Text = "Room_ID_Text";
        // "Guest_Image0" .. "Guest_Image3".
        static constexpr const char* Guest_Image = "Guest_Image";
    };

    // The tile "Room_Button<index>" of the grid.
    static TRoom_Button* Build(engine::GameObject& grid, int index);

    // 0: no room data, 1: an empty seat, 2: an occupied one.
    std::vector<engine::SpritePtr> Guest_Sprite_ary;
    int FIndex = 0;
    std::array<engine::Image*, kSeats> Guest_Image_ary{};
    engine::Text* Room_ID_Text = nullptr;

    // Draws the seats of the room at this tile's place in the lobby's list.
    void Update_Room();
    // The picture of seat `seat` for the list's room at `index` (0, 1 or 2).
    static int Seat_Picture(int index, int seat);

protected:
    void Awake() override;
};
