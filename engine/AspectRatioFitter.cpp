#include "engine/AspectRatioFitter.h"

#include "engine/RectTransform.h"
#include "engine/SceneManager.h"

#include <cmath>

namespace engine {

void AspectRatioFitter::OnEnable() {
    Fit();
    canvas_resized_ = SceneManager::canvasResized().Subscribe([this](Vec2) { Fit(); });
}

void AspectRatioFitter::Fit() {
    RectTransform* rt = rectTransform();
    RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent || aspectRatio <= 0) {
        return;
    }
    const Vec2 room = parent->size();
    const float by_height = room.y * aspectRatio; // the width that matches the parent's height
    // As high as the parent when that makes it at least as wide, else as wide.
    Vec2 size = by_height >= room.x ? Vec2{by_height, room.y} : Vec2{room.x, room.x / aspectRatio};
    if (std::abs(size.x - room.x) < 0.01f && std::abs(size.y - room.y) < 0.01f) {
        size = room; // the parent's own shape: exactly its size, not a rounding off it
    }
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->anchoredPosition = {(rt->pivot.x - 0.5f) * size.x, (rt->pivot.y - 0.5f) * size.y};
    rt->sizeDelta = size;
}

} // namespace engine
