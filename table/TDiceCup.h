#pragma once

#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/Text.h"
#include "engine/Weak.h"

#include <array>
#include <span>
#include <vector>

class TDice;

// The cup that throws the three dice at a deal. Its "Open" animation shakes
// the cup, calls Play_ThrowDice_Voice, lifts the lid on the dice, calls
// Play_Dice_Voice (the total is announced and blinks for 3 s) and then
// Delay_Hiden, which puts the cup and its dice away half a second later; the
// total blinks on by itself to the end of its 3 s, then the whole goes.
class TDiceCup : public engine::Component {
public:
    static constexpr const char* kName = "DiceCup";
    static constexpr const char* kLid_Image = "Lid_Image";
    static constexpr const char* kDice_Num_Text = "Dice_Num_Text";
    static constexpr int kDice_Count = 3;
    static constexpr float kFlash_Seconds = 3;
    static constexpr float kOpen_Seconds = 1.6f;

    // The cup under `parent` at `position`, hidden.
    static TDiceCup* Add(engine::GameObject& parent, engine::Vec2 position);
    static TDiceCup* Instance() { return FInstance.get(); }

    engine::Animator* Self_Animator = nullptr;
    engine::Text* Dice_Num_Text = nullptr;
    std::vector<engine::AudioClipPtr> Dice_AudioClip_ary; // total N at N - 1
    engine::AudioClipPtr ThrowDice_AudioClip;

    // Throws the faces (0-based, as the server sends them). Anything but
    // three values is dropped with a log line.
    void Show(std::span<const int> dice);
    void Idle();
    void Hiden();
    void Play_ThrowDice_Voice();
    void Play_Dice_Voice();
    void Delay_Hiden();
    // The cup, its lid and the dice are shown (the total has its own blink).
    bool Cup_Shown() const;

    int Dice() const { return FDice; }
    float Flash_Dice_Num_Text_Time() const { return FFlash_Dice_Num_Text_Time; }
    TDice* Die(int k) const { return FDice_ary[static_cast<std::size_t>(k)]; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void Build_Animator(engine::GameObject& root);
    engine::Sequence Hide_Later();
    void Show_Cup(bool shown);

    static inline engine::Weak<TDiceCup> FInstance;
    std::array<TDice*, kDice_Count> FDice_ary{};
    engine::GameObject* FLid = nullptr;
    float FFlash_Dice_Num_Text_Time = 0;
    int FDice = 0;
};
