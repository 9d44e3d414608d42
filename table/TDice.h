#pragma once

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Sprite.h"

#include <vector>

// One die of the cup: the face sprite of the value the server sends (0..5).
class TDice : public engine::Component {
public:
    std::vector<engine::SpritePtr> Dice_Sprite_ary;
    engine::Image* Self_Image = nullptr;

    // A value outside the faces hides the die.
    void Show(int value);
    void Hiden();

protected:
    void Awake() override;
};
