/*
 * Turns a ring of dots round a centre picture in steps of 1/60 s. Awake collects the dots by
 * number, Start fixes the radius and gives each dot its size and opacity once, and from then on
 * Update only moves them. FFrame is the sole state of the turn, and Place_Dots derives every
 * position from it, so no error builds up.
 */
#include "shell/TBusy_Window.h"

#include "engine/Time.h"
#include "shell/UiKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void TBusy_Window::Build_Template(engine::GameObject& root) {
    UiKit::Stretch(root);
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.4f});
    UiKit::Picture(root, Names::Loading_Image, {0, 0}, {120, 120}, "UI/Busy/Center");
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i)
        UiKit::Picture(root, Names::Busyindicator_Image + std::to_string(i), {0, 0}, {40, 40}, "UI/Busy/Dot");
    root.AddComponent<TBusy_Window>();
}

void TBusy_Window::Awake() {
    TWindow::Awake();
    Loading_Image = Child_Component<engine::Image>(Names::Loading_Image);
    for (int i = 0;; ++i) {
        // A null result is the normal end of the list here, so the template alone decides how many
        // dots there are.
        auto* dot = THelper::GetChild_Component<engine::Image>(
            gameObject(), Names::Busyindicator_Image + std::to_string(i), false);
        if (!dot)
            break;
        FBusyindicator_Image_List.push_back(dot);
    }
}

void TBusy_Window::Start() {
    const engine::Vec2 size = rectTransform()->size();
    FBusyindicator_R = 0.35f * std::min(size.x, size.y);
    const auto n = static_cast<float>(FBusyindicator_Image_List.size());
    for (std::size_t i = 0; i < FBusyindicator_Image_List.size(); ++i) {
        // With 8 dots t runs from 1 for dot 0 down to 1/8 for dot 7, whose scale is then 0.5625
        // and whose alpha is 0.2125.
        const float t = (n - static_cast<float>(i)) / n;
        engine::Image* dot = FBusyindicator_Image_List[i];
        const float scale = 0.5f + (1.0f - 0.5f) * t;
        dot->rectTransform()->localScale = {scale, scale, 1};
        dot->color.a = 0.1f + (1.0f - 0.1f) * t;
    }
    Place_Dots();
}

void TBusy_Window::Update() {
    FDelay -= engine::Time::deltaTime();
    if (FDelay >= 0)
        return;
    // Adding to the rest, not resetting it, keeps the average pace. After a long frame FDelay
    // stays negative and the next frames each make one step until it has caught up.
    FDelay += 1.0f / 60;
    Place_Dots();
    ++FFrame;
}

void TBusy_Window::Place_Dots() {
    const engine::Vec3 centre = Loading_Image->rectTransform()->position();
    const auto n = static_cast<float>(FBusyindicator_Image_List.size());
    constexpr float two_pi = 2 * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < FBusyindicator_Image_List.size(); ++i) {
        // Dot i trails dot 0 by i/n of a turn. At FFrame 30 dot 0 has a = pi/2 and lies at
        // centre.x + R, while dot 2 of 8 has a = 0 and lies at centre.y + R.
        const float a =
            static_cast<float>(FFrame % 120) / 120.0f * two_pi - static_cast<float>(i) * two_pi / n;
        FBusyindicator_Image_List[i]->rectTransform()->SetPosition(engine::Vec3{
            centre.x + FBusyindicator_R * std::sin(a), centre.y + FBusyindicator_R * std::cos(a), centre.z});
    }
}

void TBusy_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
}
