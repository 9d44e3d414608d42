#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

// The emote player of one seat: the frames of "Feeling/NN" at 20 frames a
// second with the folder's first clip (or Show_AudioClip), looped until at
// least 5 s have passed and always ending after a whole loop. Frames are
// loaded when an emote starts and dropped when it ends.
class TFeeling_Image : public engine::Component {
public:
    static constexpr int kEmote_Count = 20;
    static constexpr float kShow_Seconds = 5;
    static constexpr float kFrame_Seconds = 0.05f;

    engine::Image* Self_Image = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    // The folder of own emote n: "Feeling/NN".
    static std::string Folder(int image_no);

    // Starts emote `image_no` (0..19; others are the caller's to refuse).
    void Show(int image_no);
    void Hiden();

    bool Playing() const { return gameObject()->activeSelf(); }
    int Display_Idx() const { return FDisplay_Idx; }
    std::size_t Frame_Count() const { return FImage_ary.size(); }

protected:
    void Awake() override;
    void Update() override;

    // Loads `folder`, plays its sound and shows its first frame (the part a
    // thrown emote shares).
    void Start_Emote(const std::string& folder);
    // Counts the frame down; true when a loop ended with the showing time run out.
    bool Step_Frames(float dt);

    std::vector<engine::SpritePtr> FImage_ary;
    std::vector<engine::AudioClipPtr> FAudioClip_ary;
    int FDisplay_Idx = 0;
    float FDisplay_Time = 0;
    float FDisplay_Frame_Time = 0;
};
