/*
 * Draws the list's header cell in one of three states, picked at each redraw from the shared board
 * data: without an own row the unranked view, with one that is still to come the waiting view, and
 * otherwise the row itself. Build_Template creates the two extra labels under fixed names, and
 * Awake finds them again by those names. A click selects the header.
 */
#include "lobby/TLeaderBoard_Title_CellView.h"

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "lobby/TLeaderBoard_User_Page.h"
#include "session/TUsers.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

void TLeaderBoard_Title_CellView::Build_Template(engine::GameObject& root) {
    engine::GameObject* group = Build_Cell(root, "UI/LeaderBoard/TitleCell", Cell_Hieght);
    UiKit::Label(*group, Your_Lebel_Text_Name, {-330, 70}, {400, 50}, 32, UiKit::kGold,
                 engine::TextAnchor::MiddleLeft);
    UiKit::Label(*group, Unranked_Text_Name, {330, -50}, {380, 56}, 34, UiKit::kGold,
                 engine::TextAnchor::MiddleRight, kUnranked);
    root.AddComponent<TLeaderBoard_Title_CellView>()->cellIdentifier = kIdentifier;
}

void TLeaderBoard_Title_CellView::Awake() {
    TLeaderBoard_CellView::Awake();
    Your_Lebel_Text = THelper::GetChild_Component<engine::Text>(gameObject(), Your_Lebel_Text_Name, true);
    Unranked_Text = THelper::GetChild_Component<engine::Text>(gameObject(), Unranked_Text_Name, true);
}

void TLeaderBoard_Title_CellView::Redraw() {
    const auto& own = TLeaderBoard_Datas::Instance().Owner_LeaderBoard_User_Data;
    if (!own) {
        Show_Unranked();
        return;
    }
    if (own->Flag <= TLeaderBoard_Data::Not_Requested) {
        Show_Waiting(true);
        return;
    }
    Your_Lebel_Text->text = "你的成績排名:";
    // A header drawn as unranked before still has this label on, so a later ranked draw must
    // switch it off.
    Unranked_Text->gameObject()->SetActive(false);
    Show_Row(*own);
    Update_Background(true);
}

void TLeaderBoard_Title_CellView::Show_Unranked() {
    TLeaderBoard_Data row;
    row.User_Data = TUsers::Instance().Owner();
    Show_Row(row);
    // These texts are set after Show_Row so that they replace what it wrote for the temporary row,
    // which carries a player but no real rank, score or time.
    Your_Lebel_Text->text = "你的成績排名:";
    Rank_Text->text = "-";
    Score_Text->text.clear();
    Update_DateTime_Text->text.clear();
    Unranked_Text->gameObject()->SetActive(true);
    Update_Background(true);
}

// The header stands for itself in the selection (its item is a marker, not a row).
const void* TLeaderBoard_Title_CellView::Selection_Key() const {
    // The key is the marker's address, not its value 0, so it differs from the null that the
    // selection starts with.
    return &TLeaderBoard_User_Page::kTitle_Marker;
}

void TLeaderBoard_Title_CellView::OnClick() {
    TLeaderBoard_User_Page::Select(Selection_Key());
}
