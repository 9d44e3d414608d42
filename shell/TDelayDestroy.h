#pragma once

#include "engine/Component.h"

// An effect that removes itself: its object is destroyed delayTime seconds
// after it starts.
class TDelayDestroy : public engine::Component {
public:
    float delayTime = 2;

protected:
    void Start() override;
};
