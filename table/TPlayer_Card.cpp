/*
 * Builds and runs the common part of a player card. A derived window calls Build_Card for its
 * template, Look_Up_Card once in Awake, and Open for each showing; Update then calls the derived
 * Fill once. The visible muted mark is itself the pending choice: the speaker button only flips
 * it, and OnClick_OK compares it with the flag saved by Open.
 */
#include "table/TPlayer_Card.h"

#include "engine/Tween.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Player.h"

engine::GameObject& TPlayer_Card::Build_Card(engine::GameObject& root, engine::Vec2 size) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.35f});
    const Frame_Look look{"UI/Dialog", size, 0, {10, 10}, -size.y / 2 + 60};
    Build_Dialog(root, look, kOK, kCancel);
    engine::GameObject& border = *THelper::GetChild_GameObject(&root, Names::Border_Object, true);
    // Positions follow the card size: a 704 by 360 card puts the picture at (-242, 80).
    const float top = size.y / 2 - 100;
    const float left = -size.x / 2 + 110;
    TProFile_Image::Add(border, Names::ProFile_Image, {left, top}, 120);
    UiKit::Label(border, Names::NickName_Text, {left + 220, top + 26}, {300, 44}, kName_Font, UiKit::kInk,
                 engine::TextAnchor::MiddleLeft)
        ->richText = false;
    UiKit::Label(border, Names::Chip_Text, {left + 220, top - 22}, {300, 40}, 28, UiKit::kInk,
                 engine::TextAnchor::MiddleLeft);
    engine::GameObject* sound = UiKit::Node(border, Names::Sound_Button, {size.x / 2 - 70, top}, {72, 72});
    UiKit::Dress(*sound, "Speaker/0", UiKit::kGold);
    sound->AddComponent<engine::Button>();
    UiKit::Picture(*sound, Names::Sound_Disabled_Image, {0, 0}, {72, 72}, "Speaker/Muted",
                   UiKit::kRed.stand_in)
        ->raycastTarget = false;
    return border;
}

// Call it once per window, as each call adds another listener to the speaker button.
void TPlayer_Card::Look_Up_Card() {
    Look_Up(kOK, kCancel, true);
    Sound_Button = Child_Component<engine::Button>(Names::Sound_Button);
    Sound_Disabled_Image = Child_Component<engine::Image>(Names::Sound_Disabled_Image);
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    NickName_Text = Child_Component<engine::Text>(Names::NickName_Text);
    Chip_Text = Child_Component<engine::Text>(Names::Chip_Text);
    engine::Weak<TPlayer_Card> self(this);
    Sound_Button->onClick.AddListener([self] {
        if (auto* card = self.get()) {
            engine::GameObject* mark = card->Sound_Disabled_Image->gameObject();
            mark->SetActive(!mark->activeSelf());
        }
    });
}

void TPlayer_Card::Open(int uid) {
    FUId = uid;
    Play_Show_Sound(Show_AudioClip);
    // Kept as the starting value, against which OK decides whether there is anything to store.
    FOld_Voice_Disabled_Flag = TClient::Instance().Get_User_Voice_Disabled_Flag(uid);
    Stretch_Below_Banner();
    Bring_To_Front();
    engine::Weak<TPlayer_Card> self(this);
    Store(
        "", "確定",
        [self] {
            if (self)
                self->OnClick_OK();
        },
        "取消", nullptr);
    gameObject()->SetActive(true);
    // Stops a tween still running on the frame before the scale is reset, or the two would both
    // drive it.
    engine::Tween::CancelAll(Border_Object);
    Border_Object->rectTransform()->localScale = {0, 0, 0};
    engine::Tween::Scale(Border_Object->rectTransform(), engine::Vec3::One(), 1)
        .SetEase(engine::Ease::ElasticOut);
    // Has Update fill the card once for each Open.
    FFill_Flag = true;
}

void TPlayer_Card::Update() {
    TOK_Cancel_Dialog::Update();
    if (!FFill_Flag)
        return;
    FFill_Flag = false;
    Fill();
    Sound_Disabled_Image->gameObject()->SetActive(FOld_Voice_Disabled_Flag);
}

void TPlayer_Card::OnClick_OK() {
    const bool disabled = Sound_Disabled_Image->gameObject()->activeSelf();
    // Flipping the speaker twice ends where it began, so nothing is stored.
    if (disabled == FOld_Voice_Disabled_Flag)
        return;
    TClient::Instance().Set_User_Voice_Disabled_Flag(FUId, disabled);
    // Comes after the new flag is stored, so that the table's display can pick it up.
    TTessaro_Player::Update_User_Voice_Flag(FUId);
}

void TPlayer_Card::After_Click() {
    Hide(true);
}

void TPlayer_Card::Hide(bool tween) {
    // A repeated Hide on a closed card does nothing.
    if (!gameObject()->activeSelf())
        return;
    Hide_Frame(tween);
}
