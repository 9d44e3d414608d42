#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Something drawn in its object's rectangle (an image or a text), with a
// colour whose alpha fades it. A graphic with raycastTarget catches the
// pointer: the top-most one under the pointer receives it.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

} // namespace engine
