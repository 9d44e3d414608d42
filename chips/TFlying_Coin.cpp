/*
 * Carries one coin of the shower from creation to removal. Make builds the picture object and
 * loads its frames, Fly starts the tween and books the destruction, and Update turns the pictures
 * until the object goes.
 */
#include "chips/TFlying_Coin.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "shell/UiKit.h"

namespace {

constexpr float kFrame_Seconds = 0.06f; // the coin turns through its eight pictures

} // namespace

TCoin_Flight* TFlying_Coin::Make(engine::GameObject& parent) {
    engine::Image* image =
        UiKit::Picture(parent, "Coin_Image", {0, 0}, {kSize, kSize}, "Coin/00", UiKit::kGold);
    image->raycastTarget = false;
    auto* coin = image->gameObject()->AddComponent<TFlying_Coin>();
    coin->FImage = image;
    coin->FFrames = engine::Resources::LoadSprites("Coin");
    return coin;
}

void TFlying_Coin::Fly(engine::Vec2 from, engine::Vec2 to, float seconds) {
    // Half to all of seconds, so 1.0 gives 0.5 to 1 s and coins launched together land apart.
    FFlight_Seconds = engine::Random::Range(0.5f, 1.0f) * seconds;
    FTime = engine::Random::Range(0.0f, 1.0f);
    engine::RectTransform* rect = rectTransform();
    rect->anchoredPosition = from;
    rect->localScale = {1, 1, 1};
    engine::Tween::Position(rect, to, FFlight_Seconds).SetEase(engine::Ease::ExponentialOut);
    engine::GameObject::Destroy(gameObject(), FFlight_Seconds + kStay_Seconds);
}

void TFlying_Coin::Update() {
    if (FFrames.empty() || !FImage)
        return;
    FTime += engine::Time::deltaTime();
    // With eight pictures, FTime 0.5 gives step 8, and 8 % 8 shows picture 0 again.
    FImage->sprite = FFrames[static_cast<std::size_t>(FTime / kFrame_Seconds) % FFrames.size()];
}
