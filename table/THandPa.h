#pragma once

#include "engine/Component.h"
#include "engine/Sprite.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class Image;
} // namespace engine

// A piece of a hand or a meld: a face (1 to 14) or a back (sprite 0).
// Pieces of the local hand carry a button; a tap calls the handler with the
// piece's slot.
class THandPa : public engine::Component {
public:
    std::vector<engine::SpritePtr> Pa_Sprint_ary;
    engine::Image* FSelf_Image = nullptr;
    engine::Button* FSelf_Button = nullptr;
    int FIdx = -1;
    // What a tap on a clickable piece does (the table controller's OnClick_HandPa).
    static inline std::function<void(int idx)> On_Click;

    // The face `pa` (within the sprite table); clickable when idx is 0 or more.
    void Show(int pa, int idx);
    void Hide();

protected:
    void Awake() override;
};
