/*
 * Blends a text's colour towards a randomly drawn target and draws the next one when the countdown
 * runs out. The countdown starts at 0, so the first Update already draws. All instances share one
 * random generator, which Seed resets for all of them.
 */
#include "shell/TFlash_Color_Text.h"

#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/Time.h"

#include <random>

namespace {

std::mt19937& Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

} // namespace

// Gray stands in the table twice, so it is drawn 2 times in 11 and the others once.
const std::array<engine::Color, 11> TFlash_Color_Text::Color_ary = {
    engine::Color::Black(), engine::Color::Blue(),  engine::Color::Clear(),  engine::Color::Cyan(),
    engine::Color::Gray(),  engine::Color::Green(), engine::Color::Gray(),   engine::Color::Magenta(),
    engine::Color::Red(),   engine::Color::White(), engine::Color::Yellow(),
};

void TFlash_Color_Text::Seed(std::uint32_t seed) {
    Random().seed(seed);
}

void TFlash_Color_Text::Awake() {
    Self_Text = GetComponent<engine::Text>();
    if (!Self_Text)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
}

void TFlash_Color_Text::Update() {
    FFlash_Color_Time -= engine::Time::deltaTime();
    if (FFlash_Color_Time <= 0) {
        // Adding keeps the overshoot of a late frame, so draws do not fall behind over time.
        FFlash_Color_Time += Flash_Time;
        FFrom_Color = FTo_Color;
        std::uniform_int_distribution<std::size_t> pick(0, Color_ary.size() - 1);
        FTo_Color = Color_ary[pick(Random())];
    }
    // The old colour's weight is twice the seconds left, at most 1: with 0.1 s left it is 0.2, and
    // at 0 only the target remains.
    Self_Text->color = engine::Color::Lerp(FTo_Color, FFrom_Color, engine::Clamp01(2 * FFlash_Color_Time));
}
