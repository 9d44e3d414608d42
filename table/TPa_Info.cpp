/*
 * Shows a picture chosen by number, then counts down in Update, fades it and hides the object.
 * Show restarts the countdown, so a new banner replaces one still running.
 */
#include "table/TPa_Info.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Time.h"

void TPa_Info::Awake() {
    FSelf_Image = GetComponent<engine::Image>();
    for (int i = 0; i < 7; ++i)
        Sprite_ary.push_back(engine::Resources::LoadSprite("Table/PaInfo/" + std::to_string(i)));
}

void TPa_Info::Show(int number) {
    // An unknown number leaves the current banner and its countdown untouched.
    if (number < 0 || static_cast<std::size_t>(number) >= Sprite_ary.size())
        return;
    FSelf_Image->sprite = Sprite_ary[static_cast<std::size_t>(number)];
    // Undoes the tint that an earlier fade left behind.
    FSelf_Image->color = engine::Color::White();
    FDisplay_Time = kDisplay_Time;
    gameObject()->SetActive(true);
}

void TPa_Info::Hiden() {
    gameObject()->SetActive(false);
}

void TPa_Info::Update() {
    if (FDisplay_Time <= 0)
        return;
    FDisplay_Time -= engine::Time::deltaTime();
    if (FDisplay_Time <= 0) {
        Hiden();
        return;
    }
    if (FDisplay_Time < 0.5f) {
        // Falls from 1 to 0 over the last half second: 0.25 s left gives 0.5.
        const float v = 2 * FDisplay_Time;
        FSelf_Image->color = {v, v, v, v};
    }
}
