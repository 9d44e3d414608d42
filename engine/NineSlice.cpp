#include "engine/NineSlice.h"

#include "engine/Sprite.h"

#include <array>

namespace engine {

namespace {

// The three spans of one side: the two borders (shrunk together when they do
// not fit) and what lies between them.
std::array<float, 4> Cuts(float start, float length, float low, float high) {
    const float both = low + high;
    if (both > length && both > 0) {
        const float k = length / both;
        low *= k;
        high *= k;
    }
    return {start, start + low, start + length - high, start + length};
}

} // namespace

std::vector<SlicePart> NineSlice::Split(const Rect& rect, const Sprite& sprite) {
    const float w = static_cast<float>(sprite.width());
    const float h = static_cast<float>(sprite.height());
    const Sprite::Border& b = sprite.border();
    if (b.empty() || w <= 0 || h <= 0) {
        return {{rect, {0, 0, w, h}}};
    }
    // A border of n sprite pixels is n * 100 / pixelsPerUnit canvas units.
    const float units = sprite.pixelsPerUnit() > 0 ? 100.0f / sprite.pixelsPerUnit() : 1.0f;
    const auto x = Cuts(rect.x, rect.width, b.left * units, b.right * units);
    const auto y = Cuts(rect.y, rect.height, b.bottom * units, b.top * units);
    const std::array<float, 4> u{0, b.left, w - b.right, w};
    const std::array<float, 4> v{0, b.bottom, h - b.top, h};
    std::vector<SlicePart> parts;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect to{x[column], y[row], x[column + 1] - x[column], y[row + 1] - y[row]};
            const Rect from{u[column], v[row], u[column + 1] - u[column], v[row + 1] - v[row]};
            if (to.width > 0 && to.height > 0 && from.width > 0 && from.height > 0) {
                parts.push_back({to, from});
            }
        }
    }
    return parts;
}

} // namespace engine
