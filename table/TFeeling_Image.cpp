/*
 * Plays an emote as a looping run of sprites with one sound. Start_Emote loads the frames and
 * resets both countdowns, Update advances them through Step_Frames, and Hiden drops the frames
 * once a loop ends with the time used up.
 */
#include "table/TFeeling_Image.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "shell/THelper.h"

#include <cstdio>

std::string TFeeling_Image::Folder(int image_no) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "Feeling/%02d", image_no);
    return folder;
}

void TFeeling_Image::Awake() {
    Self_Image = GetComponent<engine::Image>();
    if (!Self_Image)
        Self_Image = gameObject()->AddComponent<engine::Image>();
}

void TFeeling_Image::Show(int image_no) {
    Start_Emote(Folder(image_no));
}

void TFeeling_Image::Start_Emote(const std::string& folder) {
    engine::Resources::UnloadUnusedAssets();
    FDisplay_Idx = 0;
    FDisplay_Time = kShow_Seconds;
    FDisplay_Frame_Time = kFrame_Seconds;
    FImage_ary = engine::Resources::LoadSprites(folder);
    FAudioClip_ary = engine::Resources::LoadAudioClips(folder);
    THelper::PlaySound(FAudioClip_ary.empty() ? Show_AudioClip : FAudioClip_ary.front());
    if (!FImage_ary.empty())
        Self_Image->sprite = FImage_ary.front();
    gameObject()->SetActive(true);
}

void TFeeling_Image::Hiden() {
    FImage_ary.clear();
    FAudioClip_ary.clear();
    Self_Image->sprite = nullptr;
    gameObject()->SetActive(false);
}

bool TFeeling_Image::Step_Frames(float dt) {
    FDisplay_Time -= dt;
    FDisplay_Frame_Time -= dt;
    if (FDisplay_Frame_Time > 0)
        return false;
    // Adding instead of resetting carries the overshoot on: a first step of 0.07 s leaves -0.02,
    // so the next frame is due in 0.03 s.
    FDisplay_Frame_Time += kFrame_Seconds;
    ++FDisplay_Idx;
    // The showing time is tested only on wrapping. With 30 frames a loop takes 1.5 s, so the emote
    // ends after the fourth, at about 6 s. With no frames each step wraps, and it ends soon after
    // 5 s.
    if (FDisplay_Idx >= static_cast<int>(FImage_ary.size())) {
        FDisplay_Idx = 0;
        if (FDisplay_Time <= 0)
            return true;
    }
    if (!FImage_ary.empty())
        Self_Image->sprite = FImage_ary[static_cast<std::size_t>(FDisplay_Idx)];
    return false;
}

void TFeeling_Image::Update() {
    if (Step_Frames(engine::Time::deltaTime()))
        Hiden();
}
