#pragma once

#include "engine/Component.h"

namespace engine {

// Clips the object's descendants to its rectangle: a renderer draws them only
// inside it, and the pointer reaches them only there (a scrolling list's
// viewport).
class RectMask : public Component {};

} // namespace engine
