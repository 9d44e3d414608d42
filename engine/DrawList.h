#pragma once

// What a renderer draws in one frame, in drawing order (back to front): every
// enabled image and text of an active object, scene roots first and then the
// persistent set, parents before children, siblings in order. Each item has
// its world corners (canvas units, y up) and the clipping rectangle of the
// RectMasks above it. Backends draw these; tests read them to see what a
// player would see.
//
// The items of an object whose scale a tween moves (a window scaling in or
// out), and of everything below it, name that object as their group (the
// outermost such one): they come one after another, and a renderer may draw
// them as one picture of the group at its full size, scaled.

#include "engine/Math.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Image;
class Text;

struct DrawItem {
    GameObject* object = nullptr;
    const Image* image = nullptr; // exactly one of image and text is set
    const Text* text = nullptr;
    std::array<Vec2, 4> corners; // lower left, upper left, upper right, lower right
    Rect bounds;                 // axis-aligned bounds of the corners
    std::optional<Rect> clip;    // draw only inside this, when set
    const GameObject* group = nullptr;
};

class DrawList {
public:
    static std::vector<DrawItem> Build();
    // The items of `root` and below, as Build lists them,
    // without the clips of the masks above it.
    static std::vector<DrawItem> Of(GameObject& root);
    // The clip of the masks above `object`; none when nothing clips it.
    static std::optional<Rect> ClipAbove(const GameObject& object);
    // The texts that would be drawn, in order (plain, without markup).
    static std::vector<std::string> VisibleTexts();
    // The colour an image is drawn with: its own, dimmed on a control that
    // cannot be used, darker on one held down under the pointer.
    static Color ShownColor(const Image& image);
};

} // namespace engine
