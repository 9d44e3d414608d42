#pragma once

#include "engine/Component.h"
#include "engine/Weak.h"

namespace engine {
class GameObject;
class RectTransform;
} // namespace engine

// Keeps a control of the screen's top edge clear of the banner strip: every
// frame it lies at its own place lowered by the strip's height (none while
// the strip is hidden), so the banner never covers it at any screen shape.
class TBelow_Banner : public engine::Component {
public:
    // From now on `control` stays below `strip`.
    static TBelow_Banner* Keep(engine::GameObject& control, engine::GameObject& strip);

protected:
    void Update() override;

private:
    engine::Weak<engine::RectTransform> FStrip;
    float FTop = 0;
};
