/*
 * Builds the banner that titles a round or announces a draw, and fades it in and out. Add makes
 * the node hidden and loads the announcement clips; Awake then finds the image and text that the
 * later calls write to, so it must have run before a Show. Both Show calls switch the object on,
 * set the text, play a clip if there is one and hand over to Fade, which drives the shared Alpha.
 */
#include "table/TRound_Info_Text.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "session/TClient.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <array>
#include <cstdio>

TRound_Info_Text* TRound_Info_Text::Add(engine::GameObject& parent, engine::Vec2 position) {
    engine::GameObject* root = UiKit::Node(parent, kName, position, {640, 128});
    UiKit::Dress(*root, "Table/RoundInfo", UiKit::kFrame_Stand_In)->raycastTarget = false;
    UiKit::Label(*root, kRound_Text, {0, 4}, {560, 96}, 64, UiKit::kGold);
    auto* banner = root->AddComponent<TRound_Info_Text>();
    for (int i = 0; i <= kRound_Clips; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "Voice/Round/%02d", i);
        if (auto clip = engine::Resources::LoadAudioClip(path))
            banner->AudioClip_List.push_back(clip);
    }
    root->SetActive(false);
    return banner;
}

std::string TRound_Info_Text::Round_Name(int round) {
    static constexpr std::array<const char*, 4> kWinds{"東", "南", "西", "北"};
    auto wind = [](int n) { return kWinds[static_cast<std::size_t>(((n % 4) + 4) % 4)]; };
    // Plain division rounds toward zero, so negatives are floored by hand: round 5 gives 1 and
    // "南風南局", while -1 gives -((1 + 3) / 4) = -1 and "北風北局".
    const int prevailing = round >= 0 ? round / 4 : -((-round + 3) / 4);
    return std::string(wind(prevailing)) + "風" + wind(round) + "局";
}

void TRound_Info_Text::Awake() {
    Self_Image = GetComponent<engine::Image>();
    Round_Text = THelper::GetChild_Component<engine::Text>(gameObject(), kRound_Text, true);
}

void TRound_Info_Text::Show_Start_Round(int round) {
    gameObject()->SetActive(true);
    Round_Text->text = Round_Name(round);
    if (!AudioClip_List.empty() && TClient::Instance().Save_Report_Voice()) {
        // Wraps into 0..15 even below zero: 17 becomes 1 and -1 becomes 15. The size test follows
        // because clips that failed to load were not added.
        const int clip = ((round % kRound_Clips) + kRound_Clips) % kRound_Clips;
        if (clip < static_cast<int>(AudioClip_List.size()))
            THelper::PlaySound(AudioClip_List[static_cast<std::size_t>(clip)]);
    }
    Fade(0, 1, false);
}

void TRound_Info_Text::Show_Round_Over() {
    gameObject()->SetActive(true);
    Round_Text->text = kDraw_Text;
    if (static_cast<int>(AudioClip_List.size()) > kRound_Clips)
        THelper::PlaySound(AudioClip_List[kRound_Clips]);
    Fade(0, 1, false);
}

void TRound_Info_Text::Hide(bool tween) {
    if (!tween) {
        engine::Tween::CancelAll(gameObject());
        gameObject()->SetActive(false);
        return;
    }
    Fade(1, 0, true);
}

void TRound_Info_Text::Fade(float from, float to, bool then_hide) {
    // An earlier fade must stop first, or a running Hide could switch off a banner that has just
    // been shown again.
    engine::Tween::CancelAll(gameObject());
    // Sets the starting alpha at once rather than leaving the old one until the first update.
    Alpha(from);
    // The callbacks hold a weak reference, so a tween that outlives the banner finds null and does
    // nothing.
    engine::Weak<TRound_Info_Text> self(this);
    engine::Tween::Value(gameObject(), from, to, kFade_Seconds)
        .SetEase(engine::Ease::Linear)
        .OnUpdate([self](float v) {
            if (auto* banner = self.get())
                banner->Alpha(v);
        })
        .OnComplete([self, then_hide] {
            if (auto* banner = self.get(); banner && then_hide)
                banner->gameObject()->SetActive(false);
        });
}

void TRound_Info_Text::Alpha(float alpha) {
    Self_Image->color.a = alpha;
    Round_Text->color.a = alpha;
}
