#pragma once

#include "engine/Component.h"
#include "engine/Image.h"

#include <array>

// A small spinner inside a panel: twelve images whose shades from black to
// white turn once per second.
class TBusy_Image : public engine::Component {
public:
    std::array<engine::Image*, 12> Loading_Image_ary{};

    void Show();
    void Hide();

protected:
    void Awake() override;
    void Update() override;
};
