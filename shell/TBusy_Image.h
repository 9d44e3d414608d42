#pragma once

#include "engine/Component.h"
#include "engine/Image.h"

#include <array>

// A small spinner inside a panel: twelve images whose shades from black to
// white turn once per second.
class TBusy_Image : public engine::Component {
public:
    struct Names {
        static constexpr const char* Busy_Image = "Busy_Image";
        // Followed by 0 .. 11.
        static constexpr const char* Loading_Image = "Loading_Image";
    };

    std::array<engine::Image*, 12> Loading_Image_ary{};

    // A spinner "Busy_Image" of `size` units under `parent`, for the panels
    // that place one: its twelve spokes and its TBusy_Image.
    static engine::GameObject* Build(engine::GameObject& parent, float size);

    void Show();
    void Hide();

protected:
    void Awake() override;
    void Update() override;
};
