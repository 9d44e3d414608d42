#pragma once

#include "engine/Math.h"

#include <vector>

namespace engine {
class GameObject;
}

// The chips that fly from a paying seat to a winning one after a round: the
// amount broken into chips of 100000, 10000, 1000, 100 and 10 (types 5, 3,
// 2, 1, 0), at most kMax_Chips of them, largest first, each a tenth of a
// second after the one before and landing a little scattered.
class TChip_Transfer {
public:
    static constexpr int kMax_Chips = 40;
    static constexpr float kFlight_Time = 1;
    static constexpr float kChip_Delay = 0.1f;

    // The chip types of `amount`, largest first; a rest below 10 and
    // anything past kMax_Chips make no chip.
    static std::vector<int> Breakdown(int amount);

    // Flies the chips of `amount` under `content` from world point `from`
    // to world point `to`; the points are taken into the content's own
    // space, so the chips land on the seats at any window size. The number of chips.
    static int Display_Chip_Anim(engine::GameObject& content, engine::Vec2 from, engine::Vec2 to, int amount);
};
