/*
 * Builds, copies and flies a coin whose picture runs through a list of frames on the way. The
 * template loads the frames, Awake caches the transform and image, and a single tween from 0 to 1
 * in Show drives both the position and, through Set_Frame, the picture.
 */
#include "table/TCoin_Image.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "shell/UiKit.h"

#include <algorithm>

void TCoin_Image::Build_Template(engine::GameObject& root) {
    root.rectTransform()->sizeDelta = {48, 48};
    UiKit::Dress(root, "Coin/00", UiKit::kGold)->raycastTarget = false;
    auto* coin = root.AddComponent<TCoin_Image>();
    coin->Coin_Sprite_List = engine::Resources::LoadSprites("Coin");
}

void TCoin_Image::Register_Template() {
    engine::Resources::RegisterPrefab(kTemplate, &Build_Template);
}

TCoin_Image* TCoin_Image::Make(engine::GameObject& parent) {
    engine::GameObject* made = engine::Resources::Instantiate(kTemplate, &parent);
    return made ? made->GetComponent<TCoin_Image>() : nullptr;
}

void TCoin_Image::Awake() {
    Self_RectTransform = rectTransform();
    Self_Image = GetComponent<engine::Image>();
}

void TCoin_Image::Set_Frame(float v) {
    // Without frames the coin keeps the picture Dress gave it, and the size - 1 below cannot wrap
    // around.
    if (Coin_Sprite_List.empty())
        return;
    const auto last = Coin_Sprite_List.size() - 1;
    // Maps 0 to 1 onto the frames: with 9 of them, 0.5 gives frame 4 and 1 gives frame 8. The
    // minimum catches a v above 1; v must not be negative, as it is cast to an unsigned type.
    const auto frame = std::min(last, static_cast<std::size_t>(v * static_cast<float>(last)));
    Self_Image->sprite = Coin_Sprite_List[frame];
}

void TCoin_Image::Show(engine::Vec2 from, engine::Vec2 to, float time) {
    FFrom_Position = from;
    FTo_Position = to;
    Self_RectTransform->anchoredPosition = from;
    Set_Frame(0);
    // Weak, because the tween's callbacks may still run once the coin is gone.
    engine::Weak<TCoin_Image> self(this);
    engine::Tween::Value(gameObject(), 0, 1, time / 2 + engine::Random::Range(0.0f, time / 2))
        .SetEase(engine::Ease::ExponentialOut)
        .OnUpdate([self](float v) {
            if (auto* coin = self.get()) {
                coin->Self_RectTransform->anchoredPosition =
                    coin->FFrom_Position + (coin->FTo_Position - coin->FFrom_Position) * v;
                coin->Set_Frame(v);
            }
        })
        .OnComplete([self] {
            if (auto* coin = self.get()) {
                // Sets the exact end place and last frame, whatever value the last update had.
                coin->Self_RectTransform->anchoredPosition = coin->FTo_Position;
                coin->Set_Frame(1);
                engine::GameObject::Destroy(coin->gameObject(), 1);
            }
        });
}
