#pragma once

// A vertical recycling list: only the cells that can be seen exist.
//
// Contract:
// - A data source answers three questions: how many cells, the height of cell
//   i, and the cell object for index i (made with GetCellView, which reuses a
//   recycled cell of the same identifier or makes one from the template).
// - Cells are laid top to bottom under a child "Content", each stretched to
//   the list's width; scrollPosition 0 shows the first cell at the top.
// - ReloadData asks the data source again and rebuilds the visible cells;
//   RefreshActiveCellViews only redraws them; a cell scrolled out of view is
//   deactivated and kept for reuse. RefreshNumberOfCells takes a new count
//   and keeps the scroll position (as far as the new length allows) and the
//   cells still in view.
// - With uniformCellSize set, every cell has that height and the data source
//   is never asked for sizes: a list of any length costs only its visible
//   cells, also on a reload.
// - Dragging the list scrolls it; let go while moving, it flings on at the
//   finger's speed and slows down (to kFling_Left of its speed after a
//   second) until it stops or meets an end. A press stops a fling. The list
//   clips its cells (RectMask).

#include "engine/Component.h"
#include "engine/PointerHandler.h"
#include "engine/Resources.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class ListView;

// The component a cell template carries.
class ListCell : public Component {
public:
    // Cells with the same identifier are interchangeable; empty: the template's path.
    std::string cellIdentifier;
    int dataIndex = -1;
    int cellIndex = -1;

    // Redraw from the bound data (RefreshActiveCellViews calls it).
    virtual void RefreshCellView() {}
};

class ListViewDataSource {
public:
    virtual ~ListViewDataSource() = default;
    virtual int GetNumberOfCells(ListView& list) = 0;
    virtual float GetCellViewSize(ListView& list, int dataIndex) = 0;
    virtual ListCell* GetCellView(ListView& list, int dataIndex, int cellIndex) = 0;
};

class ListView : public Component, public PointerHandler {
public:
    // What a fling keeps of its speed after a second.
    static constexpr float kFling_Left = 0.135f;
    // Slower than this (units a second) a fling is over.
    static constexpr float kFling_Stop = 10;

    ListViewDataSource* dataSource = nullptr;
    float spacing = 0;
    // Every cell this tall (0: the data source gives each cell's size).
    float uniformCellSize = 0;

    // A recycled cell made from `prefab`, or a new one from it; null when the
    // template has no ListCell.
    ListCell* GetCellView(const Prefab& prefab);

    // scroll_factor 0 = top, 1 = bottom.
    void ReloadData(float scroll_factor = 0);
    void RefreshActiveCellViews();
    // The data source's count changed: the same scroll position where it still
    // fits, cells past the new end recycled, the others kept as they are.
    void RefreshNumberOfCells();
    void ScrollToTop() { SetScrollPosition(0); }
    void SetScrollPosition(float position);
    float scrollPosition() const { return scroll_; }
    float scrollSize() const; // how far it can scroll
    int numberOfCells() const { return count_; }

    // The cells now showing, in data order.
    const std::vector<ListCell*>& activeCells() const { return active_; }
    // Cells ever made (showing and recycled).
    int createdCellCount() const { return created_; }
    GameObject* content() const { return content_; }

    // How fast the list scrolls by itself (units a second; 0: it stands).
    float velocity() const { return velocity_; }

    bool Handles(PointerKind kind) const override {
        return kind == PointerKind::Drag || kind == PointerKind::Down || kind == PointerKind::Up;
    }
    void OnPointer(const PointerEvent& event) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Layout();
    void Recycle(ListCell* cell);
    float ViewHeight() const;
    // Asks the data source for the count (and the sizes, unless uniform).
    void Measure();
    bool Uniform() const { return uniformCellSize > 0; }
    float CellTop(int i) const;
    float CellHeight(int i) const;
    float TotalHeight() const;

    GameObject* content_ = nullptr;
    int count_ = 0;
    std::vector<float> offsets_; // sizes from the data source: offsets_[i] top of cell i; back: total height
    std::vector<ListCell*> active_;
    std::map<std::string, std::vector<ListCell*>> recycled_;
    std::map<std::string, std::string> identifier_of_prefab_;
    float scroll_ = 0;
    int created_ = 0;
    // The finger: held, its movement since the last frame, just lifted (the
    // fling begins in the next frame), and the speed it gives a fling.
    bool held_ = false;
    float moved_ = 0;
    bool lifted_ = false;
    float velocity_ = 0;
};

} // namespace engine
