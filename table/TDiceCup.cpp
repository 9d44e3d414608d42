/*
 * Builds the dice cup and runs a throw from start to finish. Show sets the faces and their sum and
 * fires the Open trigger; from there the animation clip drives the throw by sending messages,
 * which Awake ties to the methods of the same names. Two timers then run side by side: the
 * Hide_Later coroutine puts the cup and dice away, while Update blinks the total until
 * FFlash_Dice_Num_Text_Time reaches zero. Hide_Later waits for that same field before it
 * deactivates the object, so the total is not cut short.
 */
#include "table/TDiceCup.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "session/TClient.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"
#include "table/TDice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kShake_Seconds = 0.8f;
constexpr float kLid_Rise = 150;
constexpr engine::Vec2 kLid_Rest{0, 10};

std::string Path(const char* format, int n) {
    char path[48];
    std::snprintf(path, sizeof path, format, n);
    return path;
}

} // namespace

TDiceCup* TDiceCup::Add(engine::GameObject& parent, engine::Vec2 position) {
    engine::GameObject* root = UiKit::Node(parent, kName, position, {320, 240});
    UiKit::Dress(*root, "Table/DiceCup", UiKit::kFrame_Stand_In)->raycastTarget = false;
    for (int k = 0; k < kDice_Count; ++k) {
        engine::Image* face = UiKit::Picture(*root, Path("Dice%d", k), {-70.0f + 70 * k, -20}, {60, 60},
                                             Path("Dice/Dice%d/0", k), engine::Color::White());
        face->raycastTarget = false;
        auto* die = face->gameObject()->AddComponent<TDice>();
        for (int v = 0; v < 6; ++v)
            if (auto sprite = engine::Resources::LoadSprite(Path("Dice/Dice%d/", k) + std::to_string(v)))
                die->Dice_Sprite_ary.push_back(sprite);
    }
    UiKit::Picture(*root, kLid_Image, kLid_Rest, {320, 240}, "Table/DiceCupLid", UiKit::kFrame_Stand_In)
        ->raycastTarget = false;
    // Low in the cup, clear of the turn arrows: the total outlives the cup.
    UiKit::Label(*root, kDice_Num_Text, {0, -90}, {240, 60}, 44, UiKit::kGold);
    Build_Animator(*root);
    // The component goes on last, since Awake looks up the animator, the label, the lid and the
    // dice, which must exist by then.
    auto* cup = root->AddComponent<TDiceCup>();
    for (int total = 1; total <= 18; ++total)
        if (auto clip = engine::Resources::LoadAudioClip(Path("Voice/Dice/%02d", total)))
            cup->Dice_AudioClip_ary.push_back(clip);
    cup->ThrowDice_AudioClip = engine::Resources::LoadAudioClip("Sound/ThrowDice");
    return cup;
}

void TDiceCup::Build_Animator(engine::GameObject& root) {
    auto* animator = root.AddComponent<engine::Animator>();
    auto lid = [](engine::GameObject& cup) { return THelper::GetChild_GameObject(&cup, kLid_Image, false); };
    engine::AnimationClip idle{1, true, {}, [lid](engine::GameObject& cup, float) {
                                   if (auto* l = lid(cup))
                                       l->rectTransform()->anchoredPosition = kLid_Rest;
                                   cup.rectTransform()->localRotation = 0;
                               }};
    engine::AnimationClip open{
        kOpen_Seconds,
        false,
        {{0.05f, "Play_ThrowDice_Voice"}, {1.1f, "Play_Dice_Voice"}, {1.2f, "Delay_Hiden"}},
        [lid](engine::GameObject& cup, float t) {
            // The cup rocks while it shakes, then the lid lifts off.
            const float shake = t < kShake_Seconds ? std::sin(t * 40) * 8 : 0;
            cup.rectTransform()->localRotation = shake;
            // Runs from 0 to 1 between 0.8 s and 1.1 s, the moment Play_Dice_Voice fires. At t =
            // 0.95 it is 0.5, so the lid stands at y = 10 + 150 * 0.5 = 85.
            const float rise = std::clamp((t - kShake_Seconds) / 0.3f, 0.0f, 1.0f);
            if (auto* l = lid(cup))
                l->rectTransform()->anchoredPosition = kLid_Rest + engine::Vec2{0, kLid_Rise * rise};
        }};
    animator->AddState("Idle", idle);
    animator->AddState("Open", open);
    animator->AddTransition("Idle", "Idle");
    animator->AddTransition("Open", "Open");
}

void TDiceCup::Awake() {
    FInstance = this;
    Self_Animator = GetComponent<engine::Animator>();
    Dice_Num_Text = THelper::GetChild_Component<engine::Text>(gameObject(), kDice_Num_Text, true);
    FLid = THelper::GetChild_GameObject(gameObject(), kLid_Image, true);
    for (int k = 0; k < kDice_Count; ++k)
        FDice_ary[static_cast<std::size_t>(k)] =
            THelper::GetChild_Component<TDice>(gameObject(), Path("Dice%d", k), true);
    // These names must match the events of the Open clip exactly, or that step of the throw is
    // lost.
    RegisterMessage("Play_ThrowDice_Voice", [this] { Play_ThrowDice_Voice(); });
    RegisterMessage("Play_Dice_Voice", [this] { Play_Dice_Voice(); });
    RegisterMessage("Delay_Hiden", [this] { Delay_Hiden(); });
    Idle();
    Dice_Num_Text->gameObject()->SetActive(false);
    Hiden();
}

void TDiceCup::OnDestroy() {
    // A newer cup may have taken the place since; only the one still registered clears it.
    if (FInstance.get() == this)
        FInstance.reset();
}

void TDiceCup::Show(std::span<const int> dice) {
    if (dice.size() != kDice_Count) {
        engine::Debug::Log("Dice: " + std::to_string(dice.size()) + " values, not thrown");
        return;
    }
    // A Hide_Later left over from an earlier throw would otherwise put this throw's cup away
    // midway.
    StopAllCoroutines();
    gameObject()->SetActive(true);
    Show_Cup(true);
    Self_Animator->SetTrigger("Open");
    // Faces count from 0, so each die adds one to its value: {0, 2, 5} gives 3 + 7 = 10, the sum
    // of faces 1, 3 and 6.
    FDice = 3;
    for (int k = 0; k < kDice_Count; ++k) {
        const int value = dice[static_cast<std::size_t>(k)];
        FDice_ary[static_cast<std::size_t>(k)]->Show(value);
        FDice += value;
    }
    FFlash_Dice_Num_Text_Time = 0;
    Dice_Num_Text->gameObject()->SetActive(false);
}

void TDiceCup::Idle() {
    Self_Animator->SetTrigger("Idle");
}

void TDiceCup::Hiden() {
    gameObject()->SetActive(false);
}

void TDiceCup::Play_ThrowDice_Voice() {
    THelper::PlaySound(ThrowDice_AudioClip);
}

void TDiceCup::Play_Dice_Voice() {
    // A total of 10 plays clip 9. The voice needs both a clip and the player's setting; the number
    // appears either way.
    const int index = FDice - 1;
    if (index >= 0 && index < static_cast<int>(Dice_AudioClip_ary.size()) &&
        TClient::Instance().Save_Report_Voice())
        THelper::PlaySound(Dice_AudioClip_ary[static_cast<std::size_t>(index)]);
    Dice_Num_Text->text = std::to_string(FDice) + " 點";
    FFlash_Dice_Num_Text_Time = kFlash_Seconds;
}

void TDiceCup::Delay_Hiden() {
    StartCoroutine(Hide_Later());
}

engine::Sequence TDiceCup::Hide_Later() {
    // The event comes at 1.2 s, so the cup goes at about 1.7 s, after the 1.6 s clip has run out;
    // the total, started at 1.1 s, then has some 2.4 s left.
    co_await engine::Wait(0.5f);
    Show_Cup(false);
    while (FFlash_Dice_Num_Text_Time > 0)
        co_await engine::NextFrame();
    Hiden();
}

void TDiceCup::Show_Cup(bool shown) {
    // Only the Image is switched off, not the object: the total is a child of it and must stay
    // visible, and Update has to keep counting.
    if (auto* image = GetComponent<engine::Image>())
        image->SetEnabled(shown);
    if (!shown) // the throw shows the dice it has
        for (TDice* die : FDice_ary)
            die->Hiden();
    FLid->SetActive(shown);
}

bool TDiceCup::Cup_Shown() const {
    const auto* image = GetComponent<engine::Image>();
    return gameObject()->activeSelf() && image && image->enabled();
}

void TDiceCup::Update() {
    if (FFlash_Dice_Num_Text_Time <= 0)
        return;
    FFlash_Dice_Num_Text_Time -= engine::Time::deltaTime();
    if (FFlash_Dice_Num_Text_Time <= 0) {
        FFlash_Dice_Num_Text_Time = 0;
        Dice_Num_Text->gameObject()->SetActive(false);
        return;
    }
    // Shown for three tenths and hidden for two in each half second: 2.75 s left gives 27,
    // remainder 2, shown; 2.65 s gives 26, remainder 1, hidden.
    const int tenth = static_cast<int>(std::floor(FFlash_Dice_Num_Text_Time * 10));
    Dice_Num_Text->gameObject()->SetActive(tenth % 5 > 1);
}
