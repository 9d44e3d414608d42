#include "lobby/TLeaderBoard_Title_CellView.h"

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "lobby/TLeaderBoard_User_Page.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

void TLeaderBoard_Title_CellView::Build_Template(engine::GameObject& root) {
    engine::GameObject* group = Build_Cell(root, "UI/LeaderBoard/TitleCell", Cell_Hieght);
    UiKit::Label(*group, Your_Lebel_Text_Name, {-330, 70}, {400, 50}, 32, UiKit::kGold,
                 engine::TextAnchor::MiddleLeft);
    root.AddComponent<TLeaderBoard_Title_CellView>()->cellIdentifier = kIdentifier;
}

void TLeaderBoard_Title_CellView::Awake() {
    TLeaderBoard_CellView::Awake();
    Your_Lebel_Text = THelper::GetChild_Component<engine::Text>(gameObject(), Your_Lebel_Text_Name, true);
}

void TLeaderBoard_Title_CellView::Redraw() {
    const auto& own = TLeaderBoard_Datas::Instance().Owner_LeaderBoard_User_Data;
    if (!own || own->Flag <= TLeaderBoard_Data::Not_Requested) {
        Show_Waiting(own != nullptr);
        return;
    }
    Your_Lebel_Text->text = "你的成績排名:";
    Show_Row(*own);
    Update_Background(true);
}

// The header stands for itself in the selection (its item is a marker, not a row).
const void* TLeaderBoard_Title_CellView::Selection_Key() const {
    return &TLeaderBoard_User_Page::kTitle_Marker;
}

void TLeaderBoard_Title_CellView::OnClick() {
    TLeaderBoard_User_Page::Select(Selection_Key());
}
