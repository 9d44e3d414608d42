/*
 * Turns an amount into a row of flying chips: Breakdown picks the chip types, and
 * Display_Chip_Anim makes a TChip_Image for each and starts it with a growing delay. The chips
 * then run and destroy themselves, so nothing is kept here.
 */
#include "table/TChip_Transfer.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "table/TChip_Image.h"

#include <array>

namespace {

struct Chip_Value {
    int value;
    int type;
};
// Must stay sorted from the largest value down, since Breakdown passes the remainder on to the
// next entry.
constexpr std::array<Chip_Value, 5> kValues{{{100000, 5}, {10000, 3}, {1000, 2}, {100, 1}, {10, 0}}};

std::string Point(engine::Vec2 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

} // namespace

std::vector<int> TChip_Transfer::Breakdown(int amount) {
    std::vector<int> chips;
    int rest = amount;
    for (const Chip_Value& chip : kValues) {
        // For 23450 this gives 2, 3, 4 and 5 chips of types 3, 2, 1 and 0, 14 in all. Zero or a
        // negative amount is below every value and gives an empty list.
        if (rest < chip.value)
            continue;
        const int count = rest / chip.value;
        rest %= chip.value;
        for (int k = 0; k < count && static_cast<int>(chips.size()) < kMax_Chips; ++k)
            chips.push_back(chip.type);
    }
    return chips;
}

int TChip_Transfer::Display_Chip_Anim(engine::GameObject& content, engine::Vec2 from, engine::Vec2 to,
                                      int amount) {
    engine::RectTransform* space = content.rectTransform();
    const engine::Vec2 start = space->WorldToLocal(from);
    const engine::Vec2 end = space->WorldToLocal(to);
    engine::Debug::Log("Chip from " + Point(start) + " to " + Point(end));
    const std::vector<int> chips = Breakdown(amount);
    for (std::size_t k = 0; k < chips.size(); ++k) {
        TChip_Image* chip = TChip_Image::Make(content);
        // Stops at the first chip that cannot be made and returns how many are already flying.
        if (!chip)
            return static_cast<int>(k);
        const engine::Vec2 scatter{static_cast<float>(engine::Random::Range(-10, 9)),
                                   static_cast<float>(engine::Random::Range(-10, 9))};
        // Only the landing point is scattered; the start is shared. Chip k waits k tenths of a
        // second, so the 14th leaves after 1.3 s.
        chip->Show1(chips[k], engine::Vec3(start), engine::Vec3(end + scatter), kFlight_Time,
                    kChip_Delay * static_cast<float>(k));
    }
    return static_cast<int>(chips.size());
}
