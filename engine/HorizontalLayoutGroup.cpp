/*
 * Works in two passes over the active children: the first adds up their widths and the gaps, the
 * second steps x along the row and writes each child's anchors, size and position.
 */
#include "engine/HorizontalLayoutGroup.h"

#include "engine/RectTransform.h"

#include <vector>

namespace engine {

void HorizontalLayoutGroup::Relayout() {
    GameObject* self = gameObject();
    std::vector<RectTransform*> row;
    for (std::size_t i = 0; i < self->childCount(); ++i) {
        GameObject* child = self->GetChild(i);
        if (child->activeSelf()) {
            row.push_back(child->rectTransform());
        }
    }
    // Without this, row.size() - 1 below would wrap round to a huge unsigned number.
    if (row.empty()) {
        return;
    }
    Vec2 area = rectTransform()->size();
    float total = spacing * static_cast<float>(row.size() - 1);
    for (RectTransform* r : row) {
        total += r->size().x;
    }
    const int a = static_cast<int>(childAlignment);
    const float column = static_cast<float>(a % 3) / 2.0f; // 0 left, 0.5 centre, 1 right
    const float line = static_cast<float>(a / 3) / 2.0f;   // 0 upper, 0.5 middle, 1 lower
    float inner_w = area.x - padding.left - padding.right;
    float inner_h = area.y - padding.top - padding.bottom;
    float x = padding.left + (inner_w - total) * column;
    for (RectTransform* r : row) {
        Vec2 s = r->size();
        // Anchor every child at the upper left corner so its size stays its own.
        r->anchorMin = {0, 1};
        r->anchorMax = {0, 1};
        r->sizeDelta = s;
        float top = padding.top + (inner_h - s.y) * line;
        // The y is negative because it counts down from the top anchor: top 10, height 40 and
        // pivot 0.5 give -10 - 20 = -30.
        r->anchoredPosition = {x + s.x * r->pivot.x, -top - s.y * (1 - r->pivot.y)};
        x += s.x + spacing;
    }
}

} // namespace engine
