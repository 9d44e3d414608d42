/*
 * Drives a virtual scrolling list through the headless engine and checks that it makes cells just
 * for what shows, reuses them by identifier, clamps its scroll range and reacts to drags, taps and
 * flings. The fixture registers a row and a header template, builds a list 600 units tall and
 * hands it a data source that logs the indexes and sizes it is asked for. ReloadData must run
 * before a test looks at cells. Input is fed through Headless, and a frame step lets the list act
 * on it before positions are read.
 */
#include "engine/ListView.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::headless::Headless;

namespace {

// Counts its refreshes, so a test can tell a redraw of a shown cell from a new request to the data
// source.
class RowCell : public ListCell {
public:
    int refreshed = 0;
    void RefreshCellView() override { ++refreshed; }
};

// 10,000 rows of 128 under a header of 288, as the leaderboard has.
class Rows : public ListViewDataSource {
public:
    int count = 10000;
    Prefab row;
    Prefab header;
    // Indexes in the order the list asked for them. An index asked for twice appears twice, so
    // tests clear this before the step they want to watch.
    std::vector<int> asked;
    int sized = 0; // size questions

    int GetNumberOfCells(ListView&) override { return count; }
    float GetCellViewSize(ListView&, int i) override {
        ++sized;
        return i == 0 ? 288.0f : 128.0f;
    }
    // The list supplies the cell, recycled or new, and this method just fills it in. Passing true
    // to the child search includes inactive objects, so the label is found even when a recycled
    // cell is still switched off.
    ListCell* GetCellView(ListView& list, int i, int) override {
        asked.push_back(i);
        ListCell* cell = list.GetCellView(i == 0 ? header : row);
        cell->gameObject()->GetComponentInChildren<Text>(true)->text = std::to_string(i);
        return cell;
    }
};

// The data source is a member, so it is still alive when TearDown resets the engine.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // Returns a template builder for the given identifier. The inner lambda copies the id
        // pointer because it runs later, when the outer call has already returned; the string
        // literals it points to live for the whole program.
        auto cell = [](const char* id) {
            return [id](GameObject& root) {
                root.AddComponent<RowCell>()->cellIdentifier = id;
                GameObject::Create("Rank_Text", &root)->AddComponent<Text>();
            };
        };
        Resources::RegisterPrefab("Test/Row", cell("TLeaderBoard_User_CellView"));
        Resources::RegisterPrefab("Test/Header", cell("TLeaderBoard_Title_CellView"));
        rows.row = Resources::LoadPrefab("Test/Row");
        rows.header = Resources::LoadPrefab("Test/Header");
        GameObject* obj = GameObject::Create("Scroller", SceneManager::Active().Canvas());
        // The expected indexes and positions below rest on this height of 600.
        obj->rectTransform()->sizeDelta = {600, 600};
        list = obj->AddComponent<ListView>();
        list->dataSource = &rows;
    }
    void TearDown() override {
        Headless::Reset();
        Resources::UnregisterPrefab("Test/Row");
        Resources::UnregisterPrefab("Test/Header");
    }
    // Follows the order of the active cells, which the tests take as top to bottom: front() is the
    // topmost cell and back() the lowest.
    std::vector<int> ShownIndexes() const {
        std::vector<int> out;
        for (ListCell* c : list->activeCells()) {
            out.push_back(c->dataIndex);
        }
        return out;
    }
    Rows rows;
    ListView* list = nullptr;
};

TEST_F(ListViewTest, TenThousandItemsCreateOnlyTheVisibleCells) {
    list->ReloadData();
    // 600 units show the header (0..288) and rows 1..3 (288..672 reaches past 600).
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->createdCellCount(), 4);
    EXPECT_EQ(list->content()->childCount(), 4u);
    EXPECT_EQ(rows.asked, (std::vector<int>{0, 1, 2, 3}));

    // Far down the list: the same few cells are reused.
    list->SetScrollPosition(288 + 128 * 5000);
    // Row i starts at 288 + 128 * (i - 1), so row 5001 starts exactly at the scroll position. 600
    // / 128 is about 4.7, hence five rows.
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{5001, 5002, 5003, 5004, 5005}));
    // The first screen made one header and three rows. Five rows are needed now, so two more are
    // created: 4 + 2 = 6.
    EXPECT_LE(list->createdCellCount(), 6);
    EXPECT_EQ(list->activeCells()[0]->rectTransform()->CanvasRect().height, 128);
    // The first shown row sits at the top of the view.
    EXPECT_FLOAT_EQ(list->activeCells()[0]->rectTransform()->CanvasRect().max().y,
                    list->rectTransform()->CanvasRect().max().y);

    // Far past the end, so the position must be clamped to the content height less the view: 288 +
    // 128 * 9999 - 600 = 1279560.
    list->SetScrollPosition(1e9f);
    EXPECT_EQ(ShownIndexes().back(), 9999);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 288 + 128 * 9999 - 600);
    EXPECT_LE(list->createdCellCount(), 6);
}

TEST_F(ListViewTest, UniformCellsCostOnlyWhatShowsAndANewCountKeepsThePlace) {
    // The uniform size also holds for index 0, which no longer takes its 288 from the data source.
    // With the spacing, one cell starts every 130 units.
    list->uniformCellSize = 128;
    list->spacing = 2;
    rows.count = 100000;
    list->ReloadData();
    EXPECT_EQ(rows.sized, 0) << "a uniform list never asks for sizes";
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 2, 3, 4})); // 5 x 130 reaches past 600
    // Spacing lies between cells only, so the last one has none after it and 2 comes off. The
    // result, 12999398, is still small enough for a float to hold exactly.
    EXPECT_FLOAT_EQ(list->scrollSize(), 100000 * 130.0f - 2 - 600);

    // Cell 50000 starts at 6500000, so this position hides its first 10 units. Its top edge must
    // then lie 10 above the list's.
    list->SetScrollPosition(130 * 50000 + 10);
    EXPECT_EQ(ShownIndexes().front(), 50000);
    EXPECT_FLOAT_EQ(list->activeCells()[0]->rectTransform()->CanvasRect().max().y,
                    list->rectTransform()->CanvasRect().max().y + 10);
    // Five row cells cover the view and the header cell from the first screen is kept as well, six
    // in all; the limit leaves room for one more.
    EXPECT_LE(list->createdCellCount(), 7);

    // The list grows: same place, the cells in view not asked for again.
    rows.asked.clear();
    rows.count = 200000;
    list->RefreshNumberOfCells();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 130 * 50000 + 10);
    EXPECT_TRUE(rows.asked.empty());

    // It shrinks under the view: the scroll stops at the new end, the cells past it go.
    rows.count = 10;
    list->RefreshNumberOfCells();
    // Ten cells are 10 * 130 - 2 = 1298 high, which leaves 698 to scroll.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 10 * 130.0f - 2 - 600);
    EXPECT_EQ(ShownIndexes().back(), 9);
    for (ListCell* c : list->activeCells()) {
        EXPECT_LT(c->dataIndex, 10);
    }
    rows.count = 0;
    list->RefreshNumberOfCells();
    EXPECT_TRUE(list->activeCells().empty());
    // Checked last so that it covers both kinds of change, growing and shrinking, as well as the
    // first load.
    EXPECT_EQ(rows.sized, 0);
}

TEST_F(ListViewTest, ReuseGoesByIdentifier) {
    list->ReloadData();
    ListCell* header = list->activeCells()[0];
    EXPECT_EQ(header->cellIdentifier, "TLeaderBoard_Title_CellView");
    // At 2560 the header, which ends at 288, is far above the view.
    list->SetScrollPosition(128 * 20);
    for (ListCell* c : list->activeCells()) {
        EXPECT_EQ(c->cellIdentifier, "TLeaderBoard_User_CellView");
    }
    EXPECT_FALSE(header->gameObject()->activeSelf()) << "scrolled away: kept for reuse, inactive";
    list->ScrollToTop();
    EXPECT_EQ(list->activeCells()[0], header) << "the recycled header comes back for index 0";
}

TEST_F(ListViewTest, RefreshRedrawsOnlyTheVisibleCellsAndReloadAsksAgain) {
    list->ReloadData();
    list->RefreshActiveCellViews();
    int total = 0;
    for (ListCell* c : list->activeCells()) {
        // The cast holds because both templates put a RowCell on their root. Four visible cells
        // refreshed once each give 4, which leaves no room for a refresh made by ReloadData
        // itself.
        total += static_cast<RowCell*>(c)->refreshed;
    }
    EXPECT_EQ(total, 4);

    list->SetScrollPosition(1000);
    rows.count = 1;
    rows.asked.clear();
    list->ReloadData();
    EXPECT_EQ(ShownIndexes(), std::vector<int>{0});
    // One header of 288 is shorter than the view. The range must stop at 0 and not become 288 -
    // 600 = -312.
    EXPECT_EQ(list->scrollPosition(), 0);
    rows.count = 0;
    list->ReloadData();
    EXPECT_TRUE(list->activeCells().empty());
}

TEST_F(ListViewTest, ThePointerReachesCellsOnlyInsideTheList) {
    list->ReloadData();
    // Row 3 reaches 72 units below the list (which spans y 60..660 of the
    // canvas); its label sits across the list's lower edge.
    GameObject* label = list->activeCells()[3]->gameObject()->GetChild(0);
    // Row 3 starts 544 below the list's top at y 660, so it runs from y 116 down to -12. Both
    // points lie within the row's height, but y 30 is below the list's edge at 60.
    EXPECT_EQ(EventSystem::Raycast({640, 80}), label);
    EXPECT_NE(EventSystem::Raycast({640, 30}), label);
}

TEST_F(ListViewTest, DraggingScrolls) {
    list->ReloadData();
    ASSERT_TRUE(Headless::Drag("Scroller", {0, 300}));
    Headless::Step();
    // The full 300 counts, with nothing taken off for the distance needed to recognise a drag. The
    // header ends at 288, so row 1 is now first.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
    EXPECT_EQ(ShownIndexes().front(), 1);
}

TEST_F(ListViewTest, APressThatScrollsTheListClicksNothingItBeganOn) {
    list->ReloadData();
    GameObject* row = list->activeCells()[1]->gameObject();
    int clicks = 0;
    row->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    // The row moves with the list, so every release lands on it again.
    struct Case {
        // Each value is measured from the press and not from the step before: {4, 9} ends 9 units
        // up, not 13.
        std::vector<float> moves; // the pointer's way up from the press, in steps
        int clicks;
    };
    const Case cases[] = {
        {{}, 1},      // a tap
        {{4, 9}, 1},  // a trembling finger (up to the threshold) still taps
        {{6, 30}, 0}, // a scroll
        {{40, 0}, 0}, // scrolled away and back: still a scroll
    };
    for (const Case& c : cases) {
        // An earlier case may have left the list scrolled. Going back to the top first puts the
        // row in the same place before its centre is read.
        list->ScrollToTop();
        clicks = 0;
        const Vec2 at = row->rectTransform()->CanvasRect().center();
        Headless::PointerDownAt(at);
        Vec2 pointer = at;
        for (float up : c.moves) {
            pointer = at + Vec2{0, up};
            Headless::PointerMoveTo(pointer);
        }
        Headless::PointerUpAt(pointer);
        Headless::Step();
        EXPECT_EQ(clicks, c.clicks) << "after " << c.moves.size() << " moves";
    }
}

// A finger pressed at the list's centre that moves up `step` units in each of
// `frames` frames, then holds still for `still` frames and lets go.
void Swipe(ListView& list, float step, int frames, int still) {
    // Read once, before anything moves, so each later pointer position is an offset from the same
    // point.
    const Vec2 at = list.rectTransform()->CanvasRect().center();
    Headless::PointerDownAt(at);
    Headless::Step();
    for (int i = 1; i <= frames; ++i) {
        Headless::PointerMoveTo(at + Vec2{0, step * static_cast<float>(i)});
        Headless::Step();
    }
    Headless::Frames(still);
    // Lets go at the last point moved to, for example 40 * 6 = 240 up, so the release adds no
    // distance of its own.
    Headless::PointerUpAt(at + Vec2{0, step * static_cast<float>(frames)});
    Headless::Step();
}

TEST_F(ListViewTest, LetGoWhileMovingTheListFlingsOnAndSlowsDown) {
    list->ReloadData();
    Swipe(*list, 40, 6, 0);
    const float released = list->scrollPosition();
    EXPECT_FLOAT_EQ(released, 240) << "the release frame moves nothing by itself";
    // Larger than any real step, so the first comparison in the loop passes.
    float last_step = 1e9f;
    float position = released;
    for (int i = 0; i < 30; ++i) {
        Headless::Step();
        const float step = list->scrollPosition() - position;
        position = list->scrollPosition();
        EXPECT_GT(step, 0) << "frame " << i;
        EXPECT_LT(step, last_step) << "frame " << i;
        last_step = step;
    }
    // Four seconds are enough for the speed to become exactly 0, not merely small.
    Headless::RunFor(4);
    EXPECT_EQ(list->velocity(), 0) << "it comes to rest";
    EXPECT_GT(list->scrollPosition(), released + 300);

    // A press stops a fling where it is.
    Swipe(*list, 40, 6, 0);
    Headless::Frames(5);
    Headless::PointerDownAt(list->rectTransform()->CanvasRect().center());
    // The press takes effect within this frame, so the position to hold is read after it.
    Headless::Step();
    const float held = list->scrollPosition();
    Headless::Frames(30);
    EXPECT_EQ(list->scrollPosition(), held);
    EXPECT_EQ(list->velocity(), 0);
    Headless::PointerUpAt(list->rectTransform()->CanvasRect().center());
    Headless::Step();
}

TEST_F(ListViewTest, AFingerThatStopsBeforeLettingGoLeavesTheListWhereItIsAndAFlingEndsAtTheEnd) {
    list->ReloadData();
    // Thirty frames without movement come before the release, so the earlier speed of 40 units a
    // frame must not turn into a fling.
    Swipe(*list, 40, 6, 30);
    const float released = list->scrollPosition();
    Headless::Frames(60);
    EXPECT_EQ(list->scrollPosition(), released);

    // Close to the last row a fling stops at the end.
    list->SetScrollPosition(list->scrollSize() - 100);
    // The finger covers 60 of the 100 units left, so the fling has to cross the last 40 and then
    // be stopped by the end.
    Swipe(*list, 10, 6, 0);
    Headless::RunFor(2);
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->scrollSize());
    EXPECT_EQ(list->velocity(), 0);
}

} // namespace
