#pragma once

#include "engine/Component.h"
#include "engine/Image.h"
#include "shell/TCoin_Flight.h"

#include <string>
#include <vector>

// The plain coin of a shower: a spinning coin picture that flies with an
// exponential ease-out and goes a moment after landing.
class TFlying_Coin : public engine::Component, public TCoin_Flight {
public:
    static constexpr float kSize = 40;
    static constexpr float kStay_Seconds = 0.3f;

    // The maker of these coins.
    static TCoin_Flight* Make(engine::GameObject& parent);

    void Fly(engine::Vec2 from, engine::Vec2 to, float seconds) override;
    float Flight_Seconds() const { return FFlight_Seconds; }

protected:
    void Update() override;

private:
    engine::Image* FImage = nullptr;
    std::vector<engine::SpritePtr> FFrames;
    float FTime = 0;
    float FFlight_Seconds = 0;
};
