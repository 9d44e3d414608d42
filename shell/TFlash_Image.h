#pragma once

#include "engine/Component.h"
#include "engine/Image.h"

// An image that blinks during a countdown: a short fade-out in the last 0.2 s
// of every second, then it hides.
class TFlash_Image : public engine::Component {
public:
    void Show(float time);
    void Hiden();
    float Flash_Text_Time() const { return FFlash_Text_Time; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Image* Self_Image = nullptr;
    float FFlash_Text_Time = 0;
};
