/*
 * Draws a busy spinner by shifting a ramp of greys round twelve stacked pictures, one picture
 * further every twelfth of a second. Build makes the pictures first and adds the component last,
 * because Awake finds them again by the numbered names Build gave them, and Update writes to all
 * twelve pointers without a check.
 */
#include "shell/TBusy_Image.h"

#include "engine/Time.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <cstdio>
#include <string>

#include <cmath>

engine::GameObject* TBusy_Image::Build(engine::GameObject& parent, float size) {
    engine::GameObject* panel = UiKit::Node(parent, Names::Busy_Image, {0, 0}, {size, size});
    for (int i = 0; i < 12; ++i) {
        char sprite[16];
        std::snprintf(sprite, sizeof sprite, "UI/Loading/%02d", i);
        auto* spoke =
            UiKit::Picture(*panel, Names::Loading_Image + std::to_string(i), {0, 0}, {0, 0}, sprite);
        UiKit::Stretch(*spoke->gameObject());
        spoke->raycastTarget = false;
    }
    panel->AddComponent<TBusy_Image>();
    return panel;
}

void TBusy_Image::Awake() {
    for (std::size_t i = 0; i < Loading_Image_ary.size(); ++i)
        Loading_Image_ary[i] = THelper::GetChild_Component<engine::Image>(
            gameObject(), Names::Loading_Image + std::to_string(i), true);
}

void TBusy_Image::Update() {
    const auto k = static_cast<long long>(std::floor(engine::Time::time() * 12));
    for (int i = 0; i < 12; ++i) {
        const float shade = static_cast<float>(i) / 12.0f;
        // At 0.5 s k is 6: picture 6 gets i = 0 and is black, picture 5 gets i = 11 and is the
        // brightest at 11/12.
        Loading_Image_ary[static_cast<std::size_t>((k + i) % 12)]->color = {shade, shade, shade, 1};
    }
}

void TBusy_Image::Show() {
    gameObject()->SetActive(true);
}
void TBusy_Image::Hide() {
    gameObject()->SetActive(false);
}
