/*
 * Feeds the list view with a header cell followed by one cell per place, and holds the selection
 * the cells share. Show either rebuilds the list from the board's total or just refreshes the
 * visible cells; the list calls back for the count, the sizes and the cells. Awake has to run
 * before that, since it finds the scroller and loads both prefabs.
 */
#include "lobby/TLeaderBoard_User_Page.h"

#include "engine/GameObject.h"
#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TLeaderBoard_Title_CellView.h"
#include "lobby/TLeaderBoard_User_CellView.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <algorithm>

TLeaderBoard_User_Page* TLeaderBoard_User_Page::Build(engine::GameObject& window) {
    // Between the title and the frame's lower border.
    engine::GameObject* page = UiKit::Node(window, kObject_Name, {0, -30}, {1120, 540});
    UiKit::List(*page, Scroller_Name, {0, 0}, {1120, 540});
    return page->AddComponent<TLeaderBoard_User_Page>();
}

TLeaderBoard_User_Page* TLeaderBoard_User_Page::Instance() {
    // The page is looked up by object name and then cached weakly, so after it is destroyed the
    // next call searches again.
    if (!FInstance)
        FInstance = THelper::Get_Component<TLeaderBoard_User_Page>(kObject_Name, false);
    return FInstance.get();
}

void TLeaderBoard_User_Page::Awake() {
    FInstance = this;
    scroller = THelper::GetChild_Component<engine::ListView>(gameObject(), Scroller_Name, true);
    scroller->dataSource = this;
    FLeaderBoard_User_CellView_Prefab = engine::Resources::LoadPrefab(TLeaderBoard_User_CellView::kTemplate);
    FLeaderBoard_Title_CellView_Prefab =
        engine::Resources::LoadPrefab(TLeaderBoard_Title_CellView::kTemplate);
}

void TLeaderBoard_User_Page::OnDestroy() {
    // Another page may have put itself in the cache by now; clearing it unconditionally would lose
    // that one.
    if (FInstance.get() == this)
        FInstance.reset();
}

void TLeaderBoard_User_Page::Select(const void* item) {
    // Stored before the refresh so that the redrawn cells see the new item, and kept even when
    // there is no page.
    FSelect_Data = item;
    if (TLeaderBoard_User_Page* page = Instance())
        page->RefreshActiveCellViews();
}

void TLeaderBoard_User_Page::Show() {
    gameObject()->SetActive(true);
    TLeaderBoard_Datas& board = TLeaderBoard_Datas::Instance();
    if (FBuilt && !board.Update_Total_CC_Flag) {
        RefreshActiveCellViews();
        return;
    }
    board.Update_Total_CC_Flag = false;
    // A negative total becomes 0, and 250000 becomes 100000. FRows and FBuilt are set before the
    // reload because GetNumberOfCells answers from them.
    FRows = std::clamp(board.Total_CC(), 0, kMax_Rows);
    FBuilt = true;
    scroller->ReloadData(0);
}

void TLeaderBoard_User_Page::Hide() {
    gameObject()->SetActive(false);
}

void TLeaderBoard_User_Page::RefreshActiveCellViews() {
    scroller->RefreshActiveCellViews();
}

void TLeaderBoard_User_Page::Reset() {
    // The scroller itself is not touched here; clearing FBuilt makes the next Show reload even if
    // the total is not flagged as changed.
    FBuilt = false;
    FRows = 0;
}

int TLeaderBoard_User_Page::GetNumberOfCells(engine::ListView&) {
    // The extra cell is the header: 20 places give 21 cells, and an empty board still gives 1.
    // Until the list is built there are none.
    return FBuilt ? FRows + 1 : 0;
}

float TLeaderBoard_User_Page::GetCellViewSize(engine::ListView&, int dataIndex) {
    return dataIndex == 0 ? TLeaderBoard_Title_CellView::CellViewSize
                          : TLeaderBoard_User_CellView::CellViewSize;
}

engine::ListCell* TLeaderBoard_User_Page::GetCellView(engine::ListView& list, int dataIndex, int) {
    if (dataIndex == 0) {
        auto* cell =
            static_cast<TLeaderBoard_CellView*>(list.GetCellView(FLeaderBoard_Title_CellView_Prefab));
        if (cell)
            cell->SetData(nullptr);
        return cell;
    }
    // The header takes index 0, so places are shifted by one: data index 5 asks for the row with
    // index 4.
    auto row = TLeaderBoard_Datas::Instance().Get_By_Idx(dataIndex - 1);
    if (!row)
        return nullptr;
    auto* cell = static_cast<TLeaderBoard_CellView*>(list.GetCellView(FLeaderBoard_User_CellView_Prefab));
    if (cell)
        cell->SetData(std::move(row));
    return cell;
}
