#pragma once

#include "engine/Component.h"
#include "engine/Text.h"

#include <string>

// A text that blinks for a while (score changes at the seats) and then hides
// or stays, and a red notice that blinks for 3 s over whatever it showed.
class TFlash_Text : public engine::Component {
public:
    // Blinks `text` for t seconds (t = 0: shown steadily, never hidden), then
    // hides it, or with always_display keeps it in the colour it had when created.
    void Show(const std::string& text, float t, bool always_display);
    // Blinks `text` in red for 3 s, then returns to what was shown (or hides).
    void Show_Info(const std::string& text);
    void Hiden();
    // Fades the text out over 0.24 s.
    void Fall_Out();

    float Flash_Text_Time() const { return FFlash_Text_Time; }
    void Flash_Text_Time(float t) { FFlash_Text_Time = t; }
    engine::Color color() const { return Self_Text->color; }
    void color(engine::Color c) { Self_Text->color = c; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float FFlash_Text_Time = 0;
    engine::Text* Self_Text = nullptr;
    bool FAlways_Display = false;
    bool FDisplay_Info = false;
    std::string FSave_String;
    engine::Color FSave_Color;
    float FText_Alpha = 1;
    bool FShown = false; // a Show came before the first frame
};
