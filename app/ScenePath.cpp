/*
 * Resolves a slash-separated path against the active scene. Parts_Of cuts the path into names, and
 * Search walks the tree with them, one name for each level, with Among going through siblings and
 * Below testing one object before going down to its children. Find runs the search up to twice,
 * first through active objects and then through all, and explains a failure by the deepest partial
 * fit. Find_Active runs it once and collects every fit.
 */
#include "app/ScenePath.h"

#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <vector>

namespace app {

namespace {

using engine::GameObject;

// Empty parts are dropped, so "/Canvas//OK" gives "Canvas" and "OK". The parts are views into the
// path, whose characters must outlive them.
std::vector<std::string_view> Parts_Of(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (slash != 0) {
            parts.push_back(path.substr(0, slash));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// One search: depth first in sibling order, through active objects only or
// through all; keeps the deepest object that fitted on the way. With `all`
// it collects every object that fits instead of stopping at the first.
class Search {
public:
    Search(const std::vector<std::string_view>& parts, bool active_only,
           std::vector<GameObject*>* all = nullptr)
        : parts_(parts), active_only_(active_only), all_(all) {}

    // The parts must not be empty and depth must be below their number, because Below reads
    // parts_[depth] unchecked.
    template <class Children> GameObject* Among(std::size_t count, Children child, std::size_t depth) {
        for (std::size_t i = 0; i < count; ++i) {
            if (GameObject* found = Below(*child(i), depth)) {
                return found;
            }
        }
        return nullptr;
    }

    GameObject* deepest = nullptr;
    std::size_t deepest_depth = 0;

private:
    GameObject* Below(GameObject& o, std::size_t depth) {
        // Testing the object's own flag is enough: the walk starts at the roots and stops at the
        // first inactive object, so whatever it reaches is active in the hierarchy.
        if ((active_only_ && !o.activeSelf()) || (parts_[depth] != "*" && parts_[depth] != o.name())) {
            return nullptr;
        }
        // Strictly deeper only, so the first of several equally deep objects is kept.
        if (depth + 1 > deepest_depth) {
            deepest = &o;
            deepest_depth = depth + 1;
        }
        if (depth + 1 == parts_.size()) {
            if (all_) {
                all_->push_back(&o);
                // Reporting no find makes Among go on to the next sibling, which is how all the
                // fits are gathered.
                return nullptr;
            }
            return &o;
        }
        return Among(
            o.childCount(), [&o](std::size_t i) { return o.GetChild(i); }, depth + 1);
    }

    const std::vector<std::string_view>& parts_;
    bool active_only_;
    std::vector<GameObject*>* all_;
};

} // namespace

// Only meaningful after a Find without an object. The scene's name is read now, not when the
// search ran.
std::string ScenePath::Found::Why() const {
    if (deepest.empty()) {
        return "the scene \"" + engine::SceneManager::Active().name() + "\" has no root \"" + missing + "\"";
    }
    return deepest + " has no child \"" + missing + "\"";
}

std::vector<GameObject*> ScenePath::Find_Active(std::string_view path) {
    const auto parts = Parts_Of(path);
    std::vector<GameObject*> all;
    if (!parts.empty()) {
        const engine::Scene& scene = engine::SceneManager::Active();
        Search(parts, true, &all)
            .Among(
                scene.rootCount(), [&scene](std::size_t i) { return scene.GetRoot(i); }, 0);
    }
    return all;
}

ScenePath::Found ScenePath::Find(std::string_view path) {
    const auto parts = Parts_Of(path);
    Found found;
    if (parts.empty()) {
        found.missing = std::string(path);
        return found;
    }
    const engine::Scene& scene = engine::SceneManager::Active();
    const auto root = [&scene](std::size_t i) { return scene.GetRoot(i); };
    GameObject* deepest = nullptr;
    std::size_t depth = 0;
    for (const bool active_only : {true, false}) {
        Search search(parts, active_only);
        found.object = search.Among(scene.rootCount(), root, 0);
        if (found.object) {
            return found;
        }
        // The second pass replaces the partial fit only when it got further, so on a tie the
        // message names the active object.
        if (search.deepest_depth > depth) {
            deepest = search.deepest;
            depth = search.deepest_depth;
        }
    }
    found.deepest = deepest ? engine::Fault::PathOf(deepest) : "";
    // The depth is also the index of the first name that did not fit: for "Canvas/Menu/OK" with
    // Canvas but no Menu it is 1, which gives "Menu". It stays within the parts, since a full fit
    // has returned above.
    found.missing = std::string(parts[depth]);
    return found;
}

} // namespace app
