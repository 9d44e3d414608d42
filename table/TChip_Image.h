#pragma once

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

// One flying chip, copied from a template object: in the table from a
// paying seat to a winning one (Show1), or in a window (Show). It destroys
// itself after its flight.
class TChip_Image : public engine::Component {
public:
    static constexpr int kChip_Types = 6;

    static constexpr const char* kTemplate = "Prefabs/TChip_Image";

    // Builds the chip: its picture and the chip sprites.
    static void Build_Template(engine::GameObject& root);
    static void Register_Template();
    // A new chip under `parent`.
    static TChip_Image* Make(engine::GameObject& parent);

    std::vector<engine::SpritePtr> Chip_Sprite_List;
    engine::RectTransform* Self_RectTransform = nullptr;
    engine::Image* Self_Image = nullptr;

    // Flies in the parent's own space from `from` to `to` over a random half
    // of `time` plus half of it, after `delay`; gone 1 s after landing.
    void Show1(int chip_type, engine::Vec3 from, engine::Vec3 to, float time, float delay);
    // Flies in a window, fading from half to full white on the way.
    void Show(int chip_type, engine::Vec2 from, engine::Vec2 to, float time, float delay);

    int Chip_Type() const { return FChip_Type; }

protected:
    void Awake() override;

private:
    void Set_Sprite();

    engine::Vec2 FFrom_Position;
    engine::Vec2 FTo_Position;
    int FChip_Type = 0;
};
