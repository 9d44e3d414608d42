#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Text.h"

#include <string>
#include <vector>

// The round title that fades in at each deal ("{0}風{1}局" with the winds of
// the round counter) and the draw notice, each with its announcement.
class TRound_Info_Text : public engine::Component {
public:
    static constexpr const char* kName = "Round_Info_Text";
    static constexpr const char* kRound_Text = "Round_Text";
    static constexpr const char* kDraw_Text = "海底流局";
    static constexpr int kRound_Clips = 16;
    static constexpr float kFade_Seconds = 0.5f;

    // The banner under `parent` at `position`, hidden.
    static TRound_Info_Text* Add(engine::GameObject& parent, engine::Vec2 position);
    // "{0}風{1}局" for round counter `round`; a negative counter counts as its place modulo 4.
    static std::string Round_Name(int round);

    engine::Image* Self_Image = nullptr;
    engine::Text* Round_Text = nullptr;
    // 0..15 announce the sixteen rounds, 16 the draw.
    std::vector<engine::AudioClipPtr> AudioClip_List;

    // The title of round `round` (the table client's round counter).
    void Show_Start_Round(int round);
    void Show_Round_Over();
    void Hide(bool tween);

protected:
    void Awake() override;

private:
    void Fade(float from, float to, bool then_hide);
    void Alpha(float alpha);
};
