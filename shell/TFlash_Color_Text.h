#pragma once

#include "engine/Component.h"
#include "engine/Text.h"

#include <array>
#include <cstdint>

// A text that keeps drifting from one colour to another of eleven, a new
// target every Flash_Time seconds.
class TFlash_Color_Text : public engine::Component {
public:
    float Flash_Time = 0.25f;
    // Black, blue, clear, cyan, gray, green, grey, magenta, red, white, yellow.
    static const std::array<engine::Color, 11> Color_ary;

    // Makes the colour draws repeatable (tests).
    static void Seed(std::uint32_t seed);

    engine::Color From_Color() const { return FFrom_Color; }
    engine::Color To_Color() const { return FTo_Color; }

protected:
    void Awake() override;
    void Update() override;

private:
    float FFlash_Color_Time = 0;
    engine::Color FFrom_Color = engine::Color::White();
    engine::Color FTo_Color = engine::Color::White();
    engine::Text* Self_Text = nullptr;
};
