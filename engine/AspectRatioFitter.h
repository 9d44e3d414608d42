#pragma once

// Keeps its object's rectangle at one aspect ratio, centred on its parent and
// covering the whole of it: a background that fills a screen of any shape
// without distortion, cut at two sides. The size follows the parent every
// frame and at once when the canvas changes size (a resized window).

#include "engine/Component.h"
#include "engine/Subscription.h"

namespace engine {

class AspectRatioFitter : public Component {
public:
    float aspectRatio = 16.0f / 9.0f; // width / height

    // Sets the rectangle for the parent as it is now.
    void Fit();

protected:
    void OnEnable() override;
    void OnDisable() override { canvas_resized_ = {}; }
    void Update() override { Fit(); }

private:
    Subscription canvas_resized_;
};

} // namespace engine
