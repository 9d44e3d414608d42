#pragma once

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"

#include <vector>

// One flying coin that turns as it flies and destroys itself 1 s after landing.
class TCoin_Image : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/TCoin_Image";

    // Builds the coin: its picture and its turning frames.
    static void Build_Template(engine::GameObject& root);
    static void Register_Template();
    // A new coin under `parent`.
    static TCoin_Image* Make(engine::GameObject& parent);

    std::vector<engine::SpritePtr> Coin_Sprite_List;
    engine::RectTransform* Self_RectTransform = nullptr;
    engine::Image* Self_Image = nullptr;

    // Flies from `from` to `to` (anchored positions) over a random half of
    // `time` plus half of it.
    void Show(engine::Vec2 from, engine::Vec2 to, float time);

protected:
    void Awake() override;

private:
    void Set_Frame(float v);

    engine::Vec2 FFrom_Position;
    engine::Vec2 FTo_Position;
};
