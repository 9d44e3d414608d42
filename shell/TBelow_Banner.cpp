/*
 * Moves a control down by the strip's height while the strip is active.
 */
#include "shell/TBelow_Banner.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

TBelow_Banner* TBelow_Banner::Keep(engine::GameObject& control, engine::GameObject& strip) {
    auto* keeper = control.AddComponent<TBelow_Banner>();
    keeper->FStrip = strip.rectTransform();
    keeper->FTop = control.rectTransform()->anchoredPosition.y;
    keeper->Update();
    return keeper;
}

void TBelow_Banner::Update() {
    const engine::RectTransform* strip = FStrip.get();
    const float band = strip && strip->gameObject()->activeInHierarchy() ? strip->rect().height : 0;
    // Counting from the position stored in Keep stops shifts from adding up: -20 with a band of 50
    // gives -70 at each update.
    gameObject()->rectTransform()->anchoredPosition.y = FTop - band;
}
