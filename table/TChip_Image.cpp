/*
 * Builds, copies and flies a single chip picture. The template carries the sprites by chip type,
 * Make copies it under a parent, and Awake caches the transform and image that both flights write
 * to. Show1 hands the movement to a position tween, while Show drives position and colour from its
 * own callbacks; call either one once on a fresh chip, since both end by destroying it.
 */
#include "table/TChip_Image.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "shell/UiKit.h"

void TChip_Image::Build_Template(engine::GameObject& root) {
    root.rectTransform()->sizeDelta = {72, 72};
    // The image goes on before the chip component, whose Awake looks it up.
    UiKit::Dress(root, "Chips/0", UiKit::kGold)->raycastTarget = false;
    auto* chip = root.AddComponent<TChip_Image>();
    // Sprites are added in type order because Set_Sprite uses the type as the index.
    for (int type = 0; type < kChip_Types; ++type)
        if (auto sprite = engine::Resources::LoadSprite("Chips/" + std::to_string(type)))
            chip->Chip_Sprite_List.push_back(sprite);
}

void TChip_Image::Register_Template() {
    engine::Resources::RegisterPrefab(kTemplate, &Build_Template);
}

TChip_Image* TChip_Image::Make(engine::GameObject& parent) {
    engine::GameObject* made = engine::Resources::Instantiate(kTemplate, &parent);
    return made ? made->GetComponent<TChip_Image>() : nullptr;
}

void TChip_Image::Awake() {
    Self_RectTransform = rectTransform();
    Self_Image = GetComponent<engine::Image>();
}

void TChip_Image::Set_Sprite() {
    // A type outside the list leaves the picture as it was.
    if (FChip_Type >= 0 && FChip_Type < static_cast<int>(Chip_Sprite_List.size()))
        Self_Image->sprite = Chip_Sprite_List[static_cast<std::size_t>(FChip_Type)];
}

void TChip_Image::Show1(int chip_type, engine::Vec3 from, engine::Vec3 to, float time, float delay) {
    FChip_Type = chip_type;
    FFrom_Position = {from.x, from.y};
    FTo_Position = {to.x, to.y};
    Self_RectTransform->SetLocalPosition(from);
    Set_Sprite();
    // With a time of 1 the flight lasts between 0.5 and 1 s, so chips sent together do not land
    // together.
    const float flight = time / 2 + engine::Random::Range(0.0f, time / 2);
    engine::Tween::Position(Self_RectTransform, FTo_Position, flight, engine::Tween::Space::Local)
        .SetDelay(delay)
        .SetEase(engine::Ease::ExponentialOut);
    // This timer starts now, not at landing, so it has to include the delay: a delay of 0.3 and a
    // flight of 0.7 destroy the chip after 2 s.
    engine::GameObject::Destroy(gameObject(), flight + delay + 1);
}

void TChip_Image::Show(int chip_type, engine::Vec2 from, engine::Vec2 to, float time, float delay) {
    FChip_Type = chip_type;
    FFrom_Position = from;
    FTo_Position = to;
    Self_RectTransform->anchoredPosition = from;
    Set_Sprite();
    // Keeps the chip invisible until the first update gives it a colour, at half alpha.
    Self_Image->color = engine::Color::Clear();
    // The callbacks can outlive the chip, for instance when its window goes away, so they hold a
    // weak reference and check it.
    engine::Weak<TChip_Image> self(this);
    engine::Tween::Value(gameObject(), 0, 1, time / 2 + engine::Random::Range(0.0f, time / 2))
        .SetDelay(delay)
        .SetEase(engine::Ease::ExponentialOut)
        .OnUpdate([self](float v) {
            if (auto* chip = self.get()) {
                chip->Self_Image->color = engine::Color::Lerp({1, 1, 1, 0.5f}, engine::Color::White(), v);
                chip->Self_RectTransform->anchoredPosition =
                    chip->FFrom_Position + (chip->FTo_Position - chip->FFrom_Position) * v;
            }
        })
        .OnComplete([self] {
            if (auto* chip = self.get()) {
                chip->Self_RectTransform->anchoredPosition = chip->FTo_Position;
                chip->Self_Image->color = engine::Color::White();
                engine::GameObject::Destroy(chip->gameObject(), engine::Random::Range(0.5f, 1.0f));
            }
        });
}
