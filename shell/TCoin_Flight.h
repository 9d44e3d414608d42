#pragma once

#include "engine/Math.h"

#include <functional>

namespace engine {
class GameObject;
}

// A coin that flies: the free-chip shower and the chips paid at the end of a
// round make their coins through a maker and only ask them to fly. A coin
// takes between half of `seconds` and all of it, and removes itself after
// landing. Positions are in the parent's own units.
class TCoin_Flight {
public:
    virtual ~TCoin_Flight() = default;
    virtual void Fly(engine::Vec2 from, engine::Vec2 to, float seconds) = 0;
};

// Makes one coin under parent (the picture the coins fly from).
using TCoin_Maker = std::function<TCoin_Flight*(engine::GameObject& parent)>;
