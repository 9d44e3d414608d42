#pragma once

#include "engine/Component.h"
#include "engine/ListView.h"
#include "engine/Resources.h"
#include "engine/Weak.h"

// The leaderboard's scrolling page: the header with the player's own row,
// then one cell per place. Rows are made only when a cell asks for them, so
// a leaderboard of any length costs only the cells on screen.
class TLeaderBoard_User_Page : public engine::Component, public engine::ListViewDataSource {
public:
    static constexpr const char* kObject_Name = "LeaderBoard_User_Page";
    static constexpr const char* Scroller_Name = "Scroller";
    // At most this many places are listed, whatever total the server sends.
    static constexpr int kMax_Rows = 100000;
    // The header's item in the list and in the selection.
    static constexpr int kTitle_Marker = 0;

    static TLeaderBoard_User_Page* Build(engine::GameObject& window);
    static TLeaderBoard_User_Page* Instance();

    engine::ListView* scroller = nullptr;
    engine::Prefab FLeaderBoard_User_CellView_Prefab;
    engine::Prefab FLeaderBoard_Title_CellView_Prefab;

    // The selected item, shared by every cell.
    static const void* Select_Data() { return FSelect_Data; }
    // Selects and redraws the visible cells, so the backgrounds follow.
    static void Select(const void* item);

    void Show();
    void Hide();
    void RefreshActiveCellViews();
    // Forgets the list; the next Show rebuilds it.
    void Reset();
    // Places listed (the header not counted).
    int Rows() const { return FRows; }

    int GetNumberOfCells(engine::ListView& list) override;
    float GetCellViewSize(engine::ListView& list, int dataIndex) override;
    engine::ListCell* GetCellView(engine::ListView& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Weak<TLeaderBoard_User_Page> FInstance;
    static inline const void* FSelect_Data = nullptr;
    bool FBuilt = false;
    int FRows = 0;
};
