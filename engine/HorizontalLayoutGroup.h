#pragma once

#include "engine/Component.h"
#include "engine/Text.h"

namespace engine {

// Lays the active children in a row, left to right, each at its own size,
// spaced by `spacing` inside the padding; the row as a whole is placed by
// childAlignment (a centred row stays centred when a child is hidden, once
// re-laid). It re-lays when enabled and on Relayout(); switching it off and
// on again re-lays, as the dialogs do after hiding a button.
class HorizontalLayoutGroup : public Component {
public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::MiddleCenter;

    void Relayout();

protected:
    void OnEnable() override { Relayout(); }
};

} // namespace engine
