/*
 * Lays a strip across the canvas's top edge and sizes it to the banner's height.
 */
#include "shell/TAD_Image.h"

#include "engine/Image.h"
#include "shell/UiKit.h"

engine::GameObject* TAD_Image::Build(engine::GameObject& canvas) {
    engine::GameObject* strip = UiKit::Node(canvas, kLookup_Name);
    strip->rectTransform()->SetAnchorsAndOffsets({0, 1}, {1, 1}, {0, 0}, {0, 0});
    UiKit::Dress(*strip, "UI/BannerStrip", {0.12f, 0.08f, 0.06f, 1});
    strip->AddComponent<TAD_Image>();
    return strip;
}

void TAD_Image::Show() {
    THelper::Show_Banner();
    gameObject()->SetActive(true);
    Lay_Along_Top();
}

void TAD_Image::Hide(bool) {
    // The height is read before Hide_Banner, so the choice rests on the banner's state before this
    // call.
    if (THelper::AD_Height() != 0) {
        gameObject()->SetActive(true);
        Lay_Along_Top();
    } else {
        gameObject()->SetActive(false);
    }
    THelper::Hide_Banner();
}

void TAD_Image::Lay_Along_Top() {
    const auto height = static_cast<float>(THelper::AD_Height());
    // A height of 50 puts the bottom edge 50 below the canvas top.
    rectTransform()->SetAnchorsAndOffsets({0, 1}, {1, 1}, {0, -height}, {0, 0});
}
