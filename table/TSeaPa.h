#pragma once

#include "engine/Component.h"
#include "engine/Sprite.h"

#include <vector>

namespace engine {
class Image;
}

// A piece of the discard pile (the sea), or, with a child "Pa_Image", the
// piece just discarded in front of its player (TPutPa).
class TSeaPa : public engine::Component {
public:
    std::vector<engine::SpritePtr> Pa_Sprint_ary;
    engine::Image* FSelf_Image = nullptr;

    // The face `pa` when it is within the sprite table (else the old picture stays).
    void Show(int pa);
    void Hide();

protected:
    void Awake() override;
    // The image that shows the face.
    virtual engine::Image* Face_Image();
};
