/*
 * Builds a tile as a tree of named children, finds them again by those names in Awake, and redraws
 * them from plain fields. Show stores its values and raises FUpdate_Flag; the next Update lowers
 * it and writes the texts through Redraw. Update_Player_CC writes the field and the text at once.
 * The child pointers are null until Awake has run, so Update_Player_CC and Redraw depend on it.
 */
#include "lobby/TAreaPlayer_Button.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <algorithm>
#include <climits>

using engine::GameObject;

TAreaPlayer_Button* TAreaPlayer_Button::Build(GameObject& panel, const char* name, float x,
                                              const char* sprite) {
    GameObject& tile =
        *UiKit::Picture(panel, name, {x, 0}, {300, 380}, sprite, {0.55f, 0.2f, 0.12f, 1})->gameObject();
    tile.AddComponent<engine::Button>();
    UiKit::Label(tile, Names::Guest_CC_Text, {40, -112}, {180, 40}, 26, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft);
    UiKit::Label(tile, Names::BaseBet_Text, {0, -152}, {260, 36}, 24, UiKit::kGold);
    auto* railings =
        UiKit::Picture(tile, Names::Railings_Image, {0, 0}, {300, 380}, "Lobby/Railings", {0, 0, 0, 0.55f});
    railings->raycastTarget = false;
    // A child of the railings picture, so that switching the picture off in Redraw hides this text
    // with it.
    UiKit::Label(*railings->gameObject(), Names::Railings_Text, {0, 20}, {260, 50}, 32, UiKit::kLight);
    UiKit::Picture(tile, Names::Recommend_Image, {-108, 150}, {96, 96}, "Lobby/Recommend",
                   {0.9f, 0.2f, 0.15f, 1})
        ->raycastTarget = false;
    // Added last, so that the children Awake looks up already exist whenever it runs.
    return tile.AddComponent<TAreaPlayer_Button>();
}

void TAreaPlayer_Button::Awake() {
    GameObject* self = gameObject();
    Guest_CC_Text = THelper::GetChild_Component<engine::Text>(self, Names::Guest_CC_Text, true);
    BaseBet_Text = THelper::GetChild_Component<engine::Text>(self, Names::BaseBet_Text, true);
    Recommend_Image = THelper::GetChild_Component<engine::Image>(self, Names::Recommend_Image, true);
    Railings_Image = THelper::GetChild_Component<engine::Image>(self, Names::Railings_Image, true);
    Railings_Text = THelper::GetChild_Component<engine::Text>(self, Names::Railings_Text, true);
    Show_AudioClip = engine::Resources::LoadAudioClip("Sound/TileShow");
}

void TAreaPlayer_Button::Show(int guest_cc, int base_bet, bool recommend, bool railings,
                              const std::string& railings_str) {
    FGuest_CC = guest_cc;
    FBase_Bet = base_bet;
    FRecommend = recommend;
    FRailings = railings;
    FRailings_Str = railings_str;
    engine::RectTransform* rect = gameObject()->rectTransform();
    // Starts from nothing at each call, so showing a tile that is already visible plays the pop
    // again.
    rect->localScale = {0, 0, 0};
    engine::Tween::Scale(rect, engine::Vec3::One(), 1).SetEase(engine::Ease::ElasticOut);
    THelper::PlaySound(Show_AudioClip);
    gameObject()->SetActive(true);
    FUpdate_Flag = true;
}

void TAreaPlayer_Button::Update_Player_CC(int guest_cc) {
    // The field is kept in step with the text, or a Redraw still pending from Show would put the
    // older count back.
    FGuest_CC = guest_cc;
    Guest_CC_Text->text = std::to_string(guest_cc);
}

void TAreaPlayer_Button::Hiden() {
    // The stored values stay as they are; the next Show overwrites all of them.
    gameObject()->SetActive(false);
}

void TAreaPlayer_Button::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Redraw();
}

void TAreaPlayer_Button::Redraw() {
    Guest_CC_Text->text = std::to_string(FGuest_CC);
    // Twice a bet the server sent may not fit an int.
    const int twice = static_cast<int>(std::clamp<long long>(2LL * FBase_Bet, INT_MIN, INT_MAX));
    // The doubled bet comes first: a base bet of 500 prints from 1000 and 500. One of 1500000000
    // would double to 3000000000, so 2147483647 is printed from instead.
    BaseBet_Text->text = THelper::Print_KM_Number(twice) + " / " + THelper::Print_KM_Number(FBase_Bet);
    Recommend_Image->gameObject()->SetActive(FRecommend);
    Railings_Image->gameObject()->SetActive(FRailings);
    Railings_Text->text = FRailings_Str;
}
