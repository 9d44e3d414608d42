/*
 * Builds and drives the body the leaderboard cells share. Awake finds the children and saves their
 * colours; SetData then stores a row, has the derived class redraw, and starts a fade that Update
 * carries on frame by frame from the saved colours. Show_Waiting, Show_Row and Update_Background
 * are the pieces a derived Redraw can be made of. RefreshCellView redraws the same row without a
 * new fade.
 */
#include "lobby/TLeaderBoard_CellView.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "lobby/TLeaderBoard_User_Page.h"
#include "profile/TProFile_Image.h"
#include "session/TUser.h"
#include "shell/TBusy_Image.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <algorithm>

using engine::GameObject;

GameObject* TLeaderBoard_CellView::Build_Cell(GameObject& root, const char* background, float height) {
    root.rectTransform()->sizeDelta = {1100, height};
    UiKit::Dress(root, background, {0.25f, 0.14f, 0.08f, 1});
    root.AddComponent<engine::Button>();
    GameObject* group = UiKit::Node(root, Names::Data_Group);
    UiKit::Stretch(*group);
    // Cells taller than 200 shift the shared row by -50: at height 300 the nickname sits at -32
    // and the id at -72, at height 120 they sit at 18 and -22.
    const float y = height > 200 ? -50 : 0;
    TProFile_Image::Add(*group, Names::ProFile_Image, {-440, y}, 96);
    UiKit::Label(*group, Names::Rank_Text, {-300, y}, {130, 60}, 34, UiKit::kGold);
    engine::Text* nick = UiKit::Label(*group, Names::NickName_Text, {-60, y + 18}, {320, 40}, 28,
                                      UiKit::kLight, engine::TextAnchor::MiddleLeft);
    // Nicknames are typed by players: plain text.
    nick->richText = false;
    UiKit::Label(*group, Names::ID_Text, {-60, y - 22}, {320, 32}, 20, {0.8f, 0.75f, 0.7f, 1},
                 engine::TextAnchor::MiddleLeft);
    UiKit::Label(*group, Names::Score_Text, {220, y}, {220, 44}, 30, UiKit::kGold,
                 engine::TextAnchor::MiddleRight);
    UiKit::Label(*group, Names::Update_DateTime_Text, {440, y}, {160, 32}, 20, {0.8f, 0.75f, 0.7f, 1},
                 engine::TextAnchor::MiddleRight);
    // Placed on the root and not in the group, so that Show_Waiting can hide the group while the
    // busy mark stays visible.
    TBusy_Image::Build(root, 56)->rectTransform()->anchoredPosition = {0, y};
    return group;
}

void TLeaderBoard_CellView::Awake() {
    GameObject* self = gameObject();
    FSelf_Image = GetComponent<engine::Image>();
    FSelf_Button = GetComponent<engine::Button>();
    FDefault_Color = FSelf_Image->color;
    Data_Group = THelper::GetChild_GameObject(self, Names::Data_Group, true);
    Busy_Image = THelper::GetChild_Component<TBusy_Image>(self, Names::Busy_Image, true);
    ProFile_Image = THelper::GetChild_Component<TProFile_Image>(self, Names::ProFile_Image, true);
    Rank_Text = THelper::GetChild_Component<engine::Text>(self, Names::Rank_Text, true);
    NickName_Text = THelper::GetChild_Component<engine::Text>(self, Names::NickName_Text, true);
    Score_Text = THelper::GetChild_Component<engine::Text>(self, Names::Score_Text, true);
    Update_DateTime_Text = THelper::GetChild_Component<engine::Text>(self, Names::Update_DateTime_Text, true);
    ID_Text = THelper::GetChild_Component<engine::Text>(self, Names::ID_Text, true);
    // Each text and its colour share an index in the two lists. The colours are saved this once,
    // so a colour given to one of these texts later is overwritten by the next fade.
    for (engine::Text* text : self->GetComponentsInChildren<engine::Text>(true)) {
        FText_ary.push_back(text);
        FText_Color_ary.push_back(text->color);
    }
    // The picture and the spinner keep their own colours (the frame follows
    // the sex, the spokes turn).
    auto keeps_own_colour = [this](const engine::Image* image) {
        const GameObject* o = image->gameObject();
        return image == FSelf_Image || o == ProFile_Image->gameObject() ||
               o->IsChildOf(ProFile_Image->gameObject()) || o->IsChildOf(Busy_Image->gameObject());
    };
    // The cell's own background is skipped as well: its colour follows the selection, so
    // Apply_Fade takes it from FDefault_Color instead of a saved copy.
    for (engine::Image* image : self->GetComponentsInChildren<engine::Image>(true)) {
        if (keeps_own_colour(image))
            continue;
        FImage_ary.push_back(image);
        FImage_Color_ary.push_back(image->color);
    }
    // The listener holds the cell weakly, so a click that comes after the cell is gone does
    // nothing.
    engine::Weak<TLeaderBoard_CellView> weak(this);
    FSelf_Button->onClick.AddListener([weak] {
        if (auto* cell = weak.get())
            cell->OnClick();
    });
}

void TLeaderBoard_CellView::SetData(TLeaderBoard_Datas::Row data) {
    FData = std::move(data);
    Redraw();
    // Last, because Redraw may paint the background at full colour; the fade then darkens it
    // before the new row is seen.
    Start_Fade();
}

void TLeaderBoard_CellView::RefreshCellView() {
    Redraw();
}

bool TLeaderBoard_CellView::Selected(const void* key) {
    // A null key is never selected, even when the page has no selection and both sides would
    // compare equal.
    return key && TLeaderBoard_User_Page::Select_Data() == key;
}

void TLeaderBoard_CellView::Show_Waiting(bool busy) {
    Busy_Image->gameObject()->SetActive(busy);
    // The data group is hidden in both cases; with busy false just the background remains.
    Data_Group->SetActive(false);
}

void TLeaderBoard_CellView::Show_Row(const TLeaderBoard_Data& row) {
    Busy_Image->gameObject()->SetActive(false);
    Rank_Text->text = THelper::Print_Rank(row.Idx, false);
    Score_Text->text = std::to_string(row.Score);
    if (row.User_Data) {
        ID_Text->text = "Id:" + std::to_string(row.User_Data->Id);
        NickName_Text->text = row.User_Data->NickName.value_or("");
        ProFile_Image->Show(*row.User_Data);
    } else {
        // A cell can be bound to one row after another, so the previous user's id, name and
        // picture have to be removed.
        ID_Text->text.clear();
        NickName_Text->text.clear();
        ProFile_Image->Empty();
    }
    Update_DateTime_Text->text = THelper::Print_DateTime(row.Update_DateTime.value_or(""));
    Data_Group->SetActive(true);
}

void TLeaderBoard_CellView::Update_Background(bool has_user) {
    if (has_user) {
        const float shade = Is_Selected() ? 1.0f : 0.75f;
        // White for the selected cell and three quarters grey for the others. It is stored as well
        // as painted, since Apply_Fade computes the background from it.
        FDefault_Color = {shade, shade, shade, 1};
    }
    FSelf_Image->color = FDefault_Color;
}

void TLeaderBoard_CellView::Start_Fade() {
    FFader_Time = kFade_Time;
    // Applied at once, so the new row does not show at full colour until the next Update.
    Apply_Fade();
}

void TLeaderBoard_CellView::Update() {
    if (FFader_Time <= 0)
        return;
    // Stopping at exactly 0 gives one last pass with t = 0, which puts the saved colours back in
    // full. After that Update returns early and leaves the colours alone.
    FFader_Time = std::max(0.0f, FFader_Time - engine::Time::deltaTime());
    Apply_Fade();
}

// Every colour saved when the cell was made, blended toward black by
// 4 x the time left: black at the start, the saved colour after 0.25 s.
void TLeaderBoard_CellView::Apply_Fade() {
    // With 0.125 s left t is 0.5, halfway to black; with 0.05 s left it is 0.2, so four fifths of
    // the colour is back.
    const float t = std::clamp(4 * FFader_Time, 0.0f, 1.0f);
    auto toward_black = [t](engine::Color c) {
        // Black takes the colour's own alpha, so a translucent part stays as translucent
        // throughout the fade.
        return engine::Color::Lerp(c, engine::Color::Black().WithAlpha(c.a), t);
    };
    for (std::size_t i = 0; i < FText_ary.size(); ++i)
        FText_ary[i]->color = toward_black(FText_Color_ary[i]);
    for (std::size_t i = 0; i < FImage_ary.size(); ++i)
        FImage_ary[i]->color = toward_black(FImage_Color_ary[i]);
    FSelf_Image->color = toward_black(FDefault_Color);
}
