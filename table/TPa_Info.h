#pragma once

#include "engine/Component.h"
#include "engine/Sprite.h"

#include <vector>

namespace engine {
class Image;
}

// A seat's claim banner (eat, pon, open four, concealed four, win, self-drawn
// win, ready): shown for 1.5 s, darkening and fading in its last 0.5 s.
class TPa_Info : public engine::Component {
public:
    static constexpr float kDisplay_Time = 1.5f;
    std::vector<engine::SpritePtr> Sprite_ary;
    engine::Image* FSelf_Image = nullptr;
    float FDisplay_Time = 0;

    void Show(int number);
    void Hiden();

protected:
    void Awake() override;
    void Update() override;
};
