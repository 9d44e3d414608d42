/*
 * Shows a window of cells over a long list by moving Content and reusing cell objects. Measure
 * takes the count and sizes from the data source, and SetScrollPosition clamps the position and
 * calls Layout, which recycles cells that left the view and asks for those that entered. Pointer
 * events drag the list and gather movement; Update turns that into a speed and drives the fling
 * through the same SetScrollPosition.
 */
#include "engine/ListView.h"

#include "engine/Debug.h"
#include "engine/RectMask.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ListView::Awake() {
    if (!gameObject()->GetComponent<RectMask>()) {
        gameObject()->AddComponent<RectMask>();
    }
    content_ = gameObject()->FindChild("Content");
    if (!content_) {
        content_ = GameObject::Create("Content", gameObject());
    }
    // Anchored to the top edge and stretched across: a zero width delta means the full width, and
    // a positive y position moves the content up.
    RectTransform* r = content_->rectTransform();
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {0, 0};
    r->anchoredPosition = {0, 0};
}

float ListView::ViewHeight() const {
    return rectTransform()->size().y;
}

float ListView::scrollSize() const {
    return std::max(0.0f, TotalHeight() - ViewHeight());
}

float ListView::CellTop(int i) const {
    return Uniform() ? static_cast<float>(i) * (uniformCellSize + spacing) : offsets_[i];
}

// An offset includes the spacing after the previous cell, so it is taken off again except for the
// last cell. Heights 30 and 50 with spacing 10 give offsets 0, 40, 90: cell 0 is 40 - 0 - 10 = 30,
// cell 1 is 90 - 40 = 50.
float ListView::CellHeight(int i) const {
    return Uniform() ? uniformCellSize : offsets_[i + 1] - offsets_[i] - (i + 1 < count_ ? spacing : 0);
}

float ListView::TotalHeight() const {
    if (count_ == 0) {
        return 0;
    }
    return Uniform() ? CellTop(count_ - 1) + uniformCellSize : offsets_.back();
}

// A negative count becomes 0. Without a uniform size, offsets_ gets count_ + 1 entries, so reading
// the entry after a cell is valid for the last one too.
void ListView::Measure() {
    count_ = dataSource ? std::max(0, dataSource->GetNumberOfCells(*this)) : 0;
    offsets_.clear();
    if (!Uniform()) {
        offsets_.reserve(static_cast<std::size_t>(count_) + 1);
        offsets_.push_back(0);
        for (int i = 0; i < count_; ++i) {
            float h = dataSource->GetCellViewSize(*this, i);
            offsets_.push_back(offsets_.back() + h + (i + 1 < count_ ? spacing : 0));
        }
    }
    content_->rectTransform()->sizeDelta = {0, TotalHeight()};
}

// A template's identifier is learned from its first cell, so the first call makes a new one.
// Templates with the same identifier share a pool. A reused cell comes back inactive with no data
// index; Layout sets both.
ListCell* ListView::GetCellView(const Prefab& prefab) {
    auto known = identifier_of_prefab_.find(prefab.path());
    if (known != identifier_of_prefab_.end()) {
        auto& pool = recycled_[known->second];
        if (!pool.empty()) {
            ListCell* cell = pool.back();
            pool.pop_back();
            return cell;
        }
    }
    GameObject* obj = prefab.Instantiate(content_);
    if (!obj) {
        return nullptr;
    }
    auto* cell = obj->GetComponent<ListCell>();
    if (!cell) {
        Debug::Log("ListView: the template " + prefab.path() + " has no cell component");
        GameObject::Destroy(obj);
        return nullptr;
    }
    if (cell->cellIdentifier.empty()) {
        cell->cellIdentifier = prefab.path();
    }
    identifier_of_prefab_[prefab.path()] = cell->cellIdentifier;
    ++created_;
    return cell;
}

// The caller must also take the cell out of active_, or it would be both showing and free for
// reuse.
void ListView::Recycle(ListCell* cell) {
    cell->gameObject()->SetActive(false);
    cell->dataIndex = -1;
    recycled_[cell->cellIdentifier].push_back(cell);
}

void ListView::ReloadData(float scroll_factor) {
    // With no active cells left, Layout asks the data source for each visible index again.
    for (ListCell* c : active_) {
        Recycle(c);
    }
    active_.clear();
    Measure();
    scroll_ = scrollSize() * Clamp01(scroll_factor);
    Layout();
}

void ListView::RefreshNumberOfCells() {
    // The new count must be in place first, as the test below compares against it.
    Measure();
    std::erase_if(active_, [this](ListCell* c) {
        if (c->dataIndex < count_) {
            return false;
        }
        Recycle(c);
        return true;
    });
    SetScrollPosition(scroll_);
}

void ListView::SetScrollPosition(float position) {
    scroll_ = std::clamp(position, 0.0f, scrollSize());
    Layout();
}

void ListView::Layout() {
    content_->rectTransform()->anchoredPosition = {0, scroll_};
    int n = numberOfCells();
    if (n == 0 || !dataSource) {
        for (ListCell* c : active_) {
            Recycle(c);
        }
        active_.clear();
        return;
    }
    float top = scroll_;
    float bottom = scroll_ + ViewHeight();
    // First cell whose bottom edge is below the view's top, last whose top is above its bottom.
    int first = 0;
    int last = 0;
    if (Uniform()) {
        const float stride = uniformCellSize + spacing;
        // With cells of 100, spacing 10, scroll 250 and a view of 300, the stride is 110: first is
        // floor(2.27) = 2, last is ceil(550 / 110) - 1 = 4. Cell 5 starts exactly at the bottom
        // edge and stays out.
        first = static_cast<int>(std::floor(top / stride));
        last = static_cast<int>(std::ceil(bottom / stride)) - 1;
    } else {
        // The search skips offsets_[0], so a hit at i + 1 is the end of cell i. With offsets 0,
        // 40, 90 and top 40 it finds 90 at index 2, giving cell 1.
        auto first_it = std::upper_bound(offsets_.begin() + 1, offsets_.end(), top);
        first = static_cast<int>(first_it - offsets_.begin()) - 1;
        auto last_it = std::lower_bound(offsets_.begin(), offsets_.end() - 1, bottom);
        last = static_cast<int>(last_it - offsets_.begin()) - 1;
    }
    first = std::clamp(first, 0, n - 1);
    last = std::clamp(last, first, n - 1);

    // Cells leaving the view are recycled before new ones are requested, so they can be reused in
    // this same pass.
    std::vector<ListCell*> keep;
    for (ListCell* c : active_) {
        if (c->dataIndex >= first && c->dataIndex <= last) {
            keep.push_back(c);
        } else {
            Recycle(c);
        }
    }
    std::vector<ListCell*> next;
    for (int i = first; i <= last; ++i) {
        auto it = std::find_if(keep.begin(), keep.end(), [i](ListCell* c) { return c->dataIndex == i; });
        ListCell* cell = it != keep.end() ? *it : nullptr;
        if (!cell) {
            cell = dataSource->GetCellView(*this, i, i - first);
            // A null cell leaves its place empty; the next Layout asks for that index again.
            if (!cell) {
                continue;
            }
            if (cell->gameObject()->parent() != content_) {
                cell->gameObject()->SetParent(content_);
            }
            cell->dataIndex = i;
        }
        cell->cellIndex = i - first;
        RectTransform* r = cell->rectTransform();
        r->anchorMin = {0, 1};
        r->anchorMax = {1, 1};
        r->pivot = {0.5f, 1};
        r->sizeDelta = {0, CellHeight(i)};
        r->anchoredPosition = {0, -CellTop(i)};
        cell->gameObject()->SetActive(true);
        next.push_back(cell);
    }
    active_ = std::move(next);
}

void ListView::RefreshActiveCellViews() {
    // Iterates over a copy, since a cell's refresh may scroll or reload the list and replace
    // active_.
    for (ListCell* c : std::vector<ListCell*>(active_)) {
        c->RefreshCellView();
    }
}

void ListView::OnPointer(const PointerEvent& event) {
    switch (event.kind) {
    case PointerKind::Down:
        held_ = true;
        moved_ = 0;
        velocity_ = 0;
        break;
    case PointerKind::Drag:
        // Several drags can arrive in one frame; their sum is what Update divides by the frame
        // time.
        moved_ += event.delta.y;
        SetScrollPosition(scroll_ + event.delta.y);
        break;
    case PointerKind::Up:
        lifted_ = held_;
        held_ = false;
        break;
    default:
        break;
    }
}

// While held, the speed follows the finger's, smoothed over a few frames (a
// finger that stops before it lets go leaves little speed); once let go, the
// list moves on by itself and slows down.
void ListView::Update() {
    const float dt = Time::deltaTime();
    // Guards the division below; while time stands still, speed and position stay as they are.
    if (dt <= 0) {
        return;
    }
    if (held_) {
        // Moves part of the way to the finger's speed: at dt 0.02 the share is 0.2, so 10 units
        // moved from rest give 100, not 500. The cap at 1 stops a long frame from overshooting.
        velocity_ += (moved_ / dt - velocity_) * std::min(1.0f, dt * 10);
        moved_ = 0;
        return;
    }
    if (lifted_) {
        lifted_ = false;
        return;
    }
    if (std::abs(velocity_) < kFling_Stop) {
        velocity_ = 0;
        return;
    }
    const float before = scroll_;
    SetScrollPosition(scroll_ + velocity_ * dt);
    // An unchanged position means the clamp met an end, so the fling stops. The power makes
    // slowing independent of frame rate: two half-second steps of about 0.367 multiply to 0.135.
    velocity_ = scroll_ == before ? 0 : velocity_ * std::pow(kFling_Left, dt);
}

} // namespace engine
