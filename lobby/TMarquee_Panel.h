#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine {
class Text;
}

// The lobby's one-line news strip: every 10 s the next line (a line pushed
// to show once first, else the next standing line in turn, else the built-in
// line), blinking for 3 s before it stays.
class TMarquee_Panel : public engine::Component {
public:
    static constexpr const char* kObject_Name = "TMarquee_Panel";
    static constexpr const char* kBuilt_In_Line = "泰莎羅五十六張，快速上桌，免等待。";
    static constexpr float kLine_Time = 10;
    static constexpr float kFlash_Time = 3;
    struct Names {
        static constexpr const char* Marquee_Text = "Marquee_Text";
    };

    static TMarquee_Panel* Build(engine::GameObject& parent, engine::Vec2 position, engine::Vec2 size);

    engine::Text* Marquee_Text = nullptr;
    int FDisplay_Idx = 0;
    float FDisplay_Text_Time = 0;
    float FFlash_Text_Time = 0;

protected:
    void Awake() override;
    void Update() override;

private:
    // The line that comes next, taking a pushed line off the store.
    std::string Next_Line();
    void Blink(float dt);
};
