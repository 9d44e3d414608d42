/*
 * Works out where an object's rectangle lies from its anchors, offsets, pivot, scale and rotation.
 * Nothing derived is stored: sizes and matrices are computed anew from the parent chain on every
 * call, so a change to an ancestor shows in the next answer. World builds the matrix and the size
 * together, and the world-space conversions rest on it. The setters run the same formulas
 * backwards, writing anchoredPosition and sizeDelta and leaving the anchors' meaning to the
 * getters.
 */
#include "engine/RectTransform.h"

#include <cmath>
#include <numbers>

namespace engine {

// Null at a root, which the callers treat as having a parent of size (0, 0) with its pivot at the
// origin.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject()->parent();
    return p ? p->rectTransform() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    RectTransform* p = parentRect();
    return p ? p->size() : Vec2{};
}

Vec2 RectTransform::ParentPivotOffset() const {
    RectTransform* p = parentRect();
    return p ? p->pivot.Scale(p->size()) : Vec2{};
}

// Recursive through ParentSize up to the root. Anchors 0 to 1 under a width of 1280 with
// sizeDelta.x = -80 give 1200.
Vec2 RectTransform::size() const {
    return (anchorMax - anchorMin).Scale(ParentSize()) + sizeDelta;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSize(Vec2 s) {
    sizeDelta = s - (anchorMax - anchorMin).Scale(ParentSize());
}

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 on an axis, offsetMin is -40 and offsetMax
// 60.
Vec2 RectTransform::offsetMin() const {
    return anchoredPosition - sizeDelta.Scale(pivot);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition + sizeDelta.Scale(Vec2{1, 1} - pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Read before sizeDelta changes, because offsetMax depends on it; this keeps the upper right
    // corner in place. Moving the offsets -40 and 60 to a minimum of 0 gives sizeDelta 60 and
    // anchoredPosition 30, so the maximum is still 60.
    Vec2 max = offsetMax();
    sizeDelta = max - v;
    anchoredPosition = v + sizeDelta.Scale(pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 min = offsetMin();
    sizeDelta = v - min;
    anchoredPosition = min + sizeDelta.Scale(pivot);
}

void RectTransform::SetAnchorsAndOffsets(Vec2 anchor_min, Vec2 anchor_max, Vec2 offset_min, Vec2 offset_max) {
    anchorMin = anchor_min;
    anchorMax = anchor_max;
    sizeDelta = offset_max - offset_min;
    anchoredPosition = offset_min + sizeDelta.Scale(pivot);
}

Vec3 RectTransform::localPosition() const {
    RectTransform* p = parentRect();
    return p ? LocalPositionIn(p->size(), p->pivot) : LocalPositionIn({}, {});
}

Vec3 RectTransform::LocalPositionIn(Vec2 parent_size, Vec2 parent_pivot) const {
    // Measured from the parent's lower left corner, hence the pivot offset taken off below. Parent
    // width 1280 and pivot 0.5, both anchors at 1 and anchoredPosition.x = -20 give 1280 - 20 -
    // 640 = 620.
    Vec2 anchor_ref = (anchorMin + (anchorMax - anchorMin).Scale(pivot)).Scale(parent_size);
    Vec2 p = anchor_ref + anchoredPosition - parent_pivot.Scale(parent_size);
    return {p.x, p.y, localZ};
}

// Solves LocalPositionIn for anchoredPosition; the anchors and the size stay as they are.
void RectTransform::SetLocalPosition(Vec3 p) {
    Vec2 parent = ParentSize();
    Vec2 anchor_ref = (anchorMin + (anchorMax - anchorMin).Scale(pivot)).Scale(parent);
    anchoredPosition = p.xy() + ParentPivotOffset() - anchor_ref;
    localZ = p.z;
}

RectTransform::Affine RectTransform::Affine::Then(const Affine& i) const {
    return {a * i.a + c * i.b, b * i.a + d * i.b,        a * i.c + c * i.d,
            b * i.c + d * i.d, a * i.tx + c * i.ty + tx, b * i.tx + d * i.ty + ty};
}

RectTransform::Affine RectTransform::Affine::Inverse() const {
    float det = a * d - b * c;
    // A scale of 0 on an axis cannot be undone. Only the move is reversed then, which avoids
    // dividing by zero.
    if (det == 0) {
        return {1, 0, 0, 1, -tx, -ty};
    }
    Affine r{d / det, -b / det, -c / det, a / det, 0, 0};
    // Uses the inverted linear part already in r, so that the point (tx, ty) maps back to (0, 0).
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

RectTransform::Affine RectTransform::LocalMatrix(Vec3 p) const {
    float rad = localRotation * std::numbers::pi_v<float> / 180.0f;
    float cs = localRotation == 0 ? 1.0f : std::cos(rad);
    float sn = localRotation == 0 ? 0.0f : std::sin(rad);
    // Scale applies first, then rotation, then the move to p: at 90 degrees and scale 2, the point
    // (1, 0) lands at p + (0, 2).
    return {cs * localScale.x, sn * localScale.x, -sn * localScale.y, cs * localScale.y, p.x, p.y};
}

void RectTransform::World(Affine& world, Vec2& own_size) const {
    // Down from the root, so that every size on the way is worked out once.
    RectTransform* p = parentRect();
    if (!p) {
        own_size = sizeDelta;
        world = LocalMatrix(LocalPositionIn({}, {}));
        return;
    }
    Affine parent_world;
    Vec2 parent_size;
    p->World(parent_world, parent_size);
    own_size = (anchorMax - anchorMin).Scale(parent_size) + sizeDelta;
    // Calling localPosition() here would climb to the root again at each level; the parent's size
    // is already at hand.
    world = parent_world.Then(LocalMatrix(LocalPositionIn(parent_size, p->pivot)));
}

RectTransform::Affine RectTransform::WorldMatrix() const {
    Affine world;
    Vec2 own_size;
    World(world, own_size);
    return world;
}

Vec3 RectTransform::position() const {
    Affine m = WorldMatrix();
    // The pivot is the origin of the object's own space, so the matrix's translation is its world
    // position.
    return {m.tx, m.ty, localZ};
}

void RectTransform::SetPosition(Vec3 p) {
    RectTransform* parent = parentRect();
    Vec2 local = parent ? parent->WorldMatrix().Inverse().Apply(p.xy()) : p.xy();
    SetLocalPosition(Vec3(local, p.z));
}

// Multiplies the scales axis by axis and ignores rotation: a child of scale 1 under a root of
// scale (2, 1) turned 90 degrees still reports (2, 1).
Vec2 RectTransform::lossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (RectTransform* p = parentRect(); p; p = p->parentRect()) {
        s = s.Scale({p->localScale.x, p->localScale.y});
    }
    return s;
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
    Affine m;
    Vec2 s;
    World(m, s);
    // The same rectangle as rect(), made from the size World has just returned to spare another
    // walk.
    Rect r{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
            m.Apply({r.x + r.width, r.y})};
}

Rect RectTransform::CanvasRect() const {
    return Bounds(WorldCorners());
}

// Taking the minimum and maximum keeps width and height from going negative when a negative scale
// swaps corners. A square of side 100 turned 45 degrees gives about 141 each way.
Rect RectTransform::Bounds(const std::array<Vec2, 4>& corners) {
    Vec2 lo = corners[0];
    Vec2 hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::LocalToWorld(Vec2 p) const {
    return WorldMatrix().Apply(p);
}

Vec2 RectTransform::WorldToLocal(Vec2 p) const {
    return WorldMatrix().Inverse().Apply(p);
}

} // namespace engine
