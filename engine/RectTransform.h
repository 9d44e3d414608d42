#pragma once

// The placement of an object on the canvas, as user-interface layouts use it.
//
// Contract:
// - The rectangle's size is (anchorMax - anchorMin) * parent size + sizeDelta;
//   a root's parent size is (0, 0).
// - anchoredPosition is the pivot's offset from the anchor reference point
//   (the point between the anchors at the pivot's fraction).
// - offsetMin / offsetMax: the lower left and upper right corners relative to
//   anchorMin / anchorMax.
// - localPosition: the pivot relative to the parent's pivot, in the parent's
//   space (before the parent's scale and rotation).
// - World space is canvas units: the root "Canvas" (1280 x 720 on a 16:9
//   screen, CanvasScaler.h) has its lower left corner at (0, 0); x right, y up. A renderer draws each object
//   into WorldCorners (or CanvasRect when nothing is rotated).

#include "engine/Component.h"
#include "engine/Math.h"

#include <array>

namespace engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0; // degrees, counter-clockwise about the pivot
    float localZ = 0;        // carried for callers that speak in 3D; not used in placement

    // Size of the rectangle in its own (unscaled) space.
    Vec2 size() const;
    // The rectangle relative to the pivot, in its own space.
    Rect rect() const;
    // Sets sizeDelta so that size() becomes s with the current anchors.
    void SetSize(Vec2 s);

    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Anchors and both offsets in one call (stretching a window over its parent).
    void SetAnchorsAndOffsets(Vec2 anchor_min, Vec2 anchor_max, Vec2 offset_min, Vec2 offset_max);

    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    void SetLocalPosition(Vec2 p) { SetLocalPosition(Vec3(p, localZ)); }

    // The pivot in world space.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    void SetPosition(Vec2 p) { SetPosition(Vec3(p, localZ)); }

    // World scale (product of the local scales up to the root).
    Vec2 lossyScale() const;

    // Corners in world space: lower left, upper left, upper right, lower right.
    std::array<Vec2, 4> WorldCorners() const;
    // The axis-aligned bounds of WorldCorners.
    Rect CanvasRect() const;
    // The axis-aligned bounds of four corners.
    static Rect Bounds(const std::array<Vec2, 4>& corners);

    // Maps a point between this object's own space and world space.
    Vec2 LocalToWorld(Vec2 p) const;
    Vec2 WorldToLocal(Vec2 p) const;

    RectTransform* parentRect() const;

private:
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // x' = a x + c y + tx; y' = b x + d y + ty
        Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine Then(const Affine& inner) const; // this * inner
        Affine Inverse() const;
    };
    // Own space -> parent's space, with the pivot at p in the parent's space.
    Affine LocalMatrix(Vec3 p) const;
    Affine WorldMatrix() const; // own space -> world
    // Own space -> world and the own size, in one walk up the tree.
    void World(Affine& world, Vec2& own_size) const;
    Vec3 LocalPositionIn(Vec2 parent_size, Vec2 parent_pivot) const;
    Vec2 ParentSize() const;
    Vec2 ParentPivotOffset() const; // parent's pivot from its lower left corner
};

} // namespace engine
