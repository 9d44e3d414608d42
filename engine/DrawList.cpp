/*
 * Flattens the object trees into a back-to-front list of images and texts. Walk goes down from
 * each root, carrying the clip and the scaling group to the children and appending items as it
 * meets them, so list order is drawing order. Build runs it over both scenes, Of over a single
 * subtree, and VisibleTexts filters what Build returns.
 */
#include "engine/DrawList.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectMask.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

// An unset `a` means no clip yet, so `b` is the whole result. Rectangles that do not meet give a
// zero size, never a negative one: x spans 0 to 100 and 150 to 200 give x0 = 150 and x1 = 100,
// hence width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) {
        return b;
    }
    float x0 = std::max(a->x, b.x);
    float y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->width, b.x + b.width);
    float y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(GameObject& o, std::optional<Rect> clip, const GameObject* group, std::vector<DrawItem>& out) {
    if (!o.activeSelf()) {
        return;
    }
    // Set only while no ancestor is the group, which keeps the outermost scaling object for
    // everything below it.
    if (!group && o.scaleTweens_ > 0) {
        group = &o;
    }
    RectTransform* rt = o.rectTransform();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.GetComponentAt(i);
        if (c->destroyed() || !c->enabled()) {
            continue;
        }
        DrawItem item;
        if (auto* image = GameObject::ComponentAs<Image>(c)) {
            item.image = image;
        } else if (auto* text = GameObject::ComponentAs<Text>(c)) {
            item.text = text;
        } else {
            continue;
        }
        item.object = &o;
        item.corners = rt->WorldCorners();
        item.bounds = RectTransform::Bounds(item.corners);
        item.clip = clip;
        item.group = group;
        out.push_back(item);
    }
    // Comes after the object's own items, so a mask clips its descendants and not its own
    // graphics. `clip` is this call's copy, so siblings of the object are unaffected.
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled()) {
        clip = Intersect(clip, rt->CanvasRect());
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Walk(*o.GetChild(i), clip, group, out);
    }
}

} // namespace

std::vector<DrawItem> DrawList::Build() {
    static std::size_t last_size = 0; // a frame draws about what the one before drew
    std::vector<DrawItem> out;
    out.reserve(last_size);
    for (Scene* scene : {&SceneManager::Active(), &SceneManager::Persistent()}) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            Walk(*scene->GetRoot(i), std::nullopt, nullptr, out);
        }
    }
    last_size = out.size();
    return out;
}

std::vector<DrawItem> DrawList::Of(GameObject& root) {
    std::vector<DrawItem> out;
    Walk(root, std::nullopt, nullptr, out);
    return out;
}

// Starts at the parent, as a mask does not clip its own object. Going upward gives the same
// rectangle as Walk going down, since the order of intersecting does not matter.
std::optional<Rect> DrawList::ClipAbove(const GameObject& object) {
    std::optional<Rect> clip;
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        if (auto* mask = o->GetComponent<RectMask>(); mask && mask->enabled()) {
            clip = Intersect(clip, o->rectTransform()->CanvasRect());
        }
    }
    return clip;
}

std::vector<std::string> DrawList::VisibleTexts() {
    std::vector<std::string> texts;
    for (const DrawItem& item : Build()) {
        if (item.text && !item.text->text.empty()) {
            texts.push_back(item.text->plainText());
        }
    }
    return texts;
}

Color DrawList::ShownColor(const Image& image) {
    const auto tinted = [](Color c, float factor) {
        return Color{c.r * factor, c.g * factor, c.b * factor, c.a};
    };
    const GameObject& object = *image.gameObject();
    if (auto* control = object.GetComponent<Selectable>(); control && control->targetGraphic == &image) {
        // Tested before the press, so a control that cannot be used does not darken when held.
        if (!control->IsInteractable()) {
            return tinted(image.color, 0.55f);
        }
        if (Input::pointerHeld() && object.rectTransform()->CanvasRect().Contains(Input::pointerPosition())) {
            return tinted(image.color, 0.8f);
        }
    }
    return image.color;
}

} // namespace engine
