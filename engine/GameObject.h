#pragma once

// The object tree.
//
// Contract:
// - A GameObject has a name, its own active flag, an ordered list of children
//   (the last child is drawn in front) and components. Every object carries a
//   RectTransform as its first component.
// - activeInHierarchy: the object and all its ancestors are active. Only such
//   objects are found by Find and updated by the frame loop.
// - Objects are owned by their parent, roots by their scene. Create makes an
//   active object (a root of the active scene when no parent is given).
// - Destroy takes an object and its subtree out of the tree at once: the
//   components' OnDisable (when active) and OnDestroy run, their timed
//   sequences are stopped, the tweens on the objects are cancelled and every
//   Weak reference to them turns empty. The memory is freed at the end of the
//   frame, so raw pointers held during the frame stay valid.
// - Components added while a prefab or a scene is being built get Awake (and
//   OnEnable) when the whole build is done, in the order they were added, so
//   Awake can look up named children of the template. Outside a build Awake
//   runs inside AddComponent. Either way a component of an object that is
//   inactive in the hierarchy gets Awake at the object's first activation.

#include "engine/Weak.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class RectTransform;
class Scene;

class GameObject : public Lifetime {
public:
    // A new active object, last child of parent (or last root of the active scene).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Destroys obj and its subtree (see above); null and already destroyed objects are ignored.
    static void Destroy(GameObject* obj);
    // Destroys obj `delay` seconds of game time from now, at the end of the
    // first frame that reaches that time (unless it is gone by then).
    static void Destroy(GameObject* obj, float delay);
    // Removes one component (not the RectTransform).
    static void Destroy(Component* component);
    // The frame loop destroys the objects whose delay has run out.
    static void DestroyDue();
    // Frees what was destroyed; the frame loop calls it at the end of each frame.
    static void FlushDestroyed();

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    RectTransform* rectTransform() const { return rect_; }
    Scene* scene() const;

    // ---- Hierarchy ----
    GameObject* parent() const { return parent_; }
    // Moves the object to the end of new_parent's children (or to the roots of
    // its scene when new_parent is null). Its local placement values are kept.
    void SetParent(GameObject* new_parent);
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const { return children_[index].get(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Bring to front: the last sibling is drawn over the others.
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const GameObject* ancestor) const;

    // The first object named exactly `name` among this object and its active
    // descendants, depth first in sibling order; null when this object is not
    // active in the hierarchy or nothing matches.
    GameObject* Find(std::string_view name);
    // A direct child by name, active or not.
    GameObject* FindChild(std::string_view name) const;
    // Visits this object and its descendants depth first; with active_only, an
    // inactive object is skipped together with its subtree.
    void Visit(const std::function<void(GameObject&)>& fn, bool active_only = false);

    // ---- Components ----

    // c as a T, or null (also for a destroyed component); cheaper than a dynamic_cast.
    template <class T> static T* ComponentAs(Component* c) { return Cast<T>(c); }
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* p = c.get();
        Attach(std::move(c));
        return p;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* p = Cast<T>(c.get())) {
                return p;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* p = Cast<T>(c.get())) {
                out.push_back(p);
            }
        }
        return out;
    }
    // This object's component T, else the first in its descendants (depth first).
    template <class T> T* GetComponentInChildren(bool include_inactive = false) {
        T* found = nullptr;
        FindFirst([&](GameObject& o) { return (found = o.GetComponent<T>()) != nullptr; }, include_inactive);
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool include_inactive = false) {
        std::vector<T*> out;
        Visit(
            [&](GameObject& o) {
                for (auto* p : o.GetComponents<T>()) {
                    out.push_back(p);
                }
            },
            !include_inactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (auto* p = o->GetComponent<T>()) {
                return p;
            }
        }
        return nullptr;
    }
    std::size_t componentCount() const { return components_.size(); }
    Component* GetComponentAt(std::size_t index) const { return components_[index].get(); }

    // Calls the functions registered under `function_name` by the components of
    // this object (animation key-frame events); false when none is registered.
    bool SendMessage(std::string_view function_name);

private:
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    friend class Loop;
    friend class BuildScope;

    explicit GameObject(std::string name);
    static GameObject* CreateIn(std::string name, GameObject* parent, Scene* scene);

    template <class T> static T* Cast(Component* c);
    void Attach(std::unique_ptr<Component> component);
    bool FindFirst(const std::function<bool(GameObject&)>& fn, bool include_inactive);
    GameObject* FindActive(std::string_view name);
    std::vector<std::unique_ptr<GameObject>>& Siblings() const;
    std::unique_ptr<GameObject> Detach();
    void PropagateActive(bool now_active);
    void DestroyTree(std::vector<GameObject*>& order);

    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr; // set on roots only
    RectTransform* rect_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

public:
    // Running tweens owned by this object (kept by the tween runner so that a
    // destroyed object cancels its tweens without a search when it has none).
    int tweenCount_ = 0;
    // Of those, the ones that move its scale (a window scaling in or out).
    int scaleTweens_ = 0;
};

// Defers Awake of every component added while at least one scope is open;
// Commit of the outermost scope runs them. A scope left without Commit (the
// builder threw) drops the components it collected from the queue.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    void Commit();

    static bool Open();
    static void Defer(Component* c);

private:
    std::size_t start_;
    bool committed_ = false;
};

} // namespace engine

#include "engine/Component.h"

namespace engine::detail {

// Whether components of the class `type` are T's, worked out once per class:
// a failing dynamic_cast walks the class tree comparing type names, and the
// lookups ask it for every component of every object they pass.
template <class T> bool IsA(const std::type_info& type, Component* sample) {
    struct Known {
        const std::type_info* type;
        bool is_a;
    };
    thread_local std::vector<Known> known;
    for (const Known& k : known) {
        if (k.type == &type) {
            return k.is_a;
        }
    }
    const bool is_a = dynamic_cast<T*>(sample) != nullptr;
    known.push_back({&type, is_a});
    return is_a;
}

} // namespace engine::detail

template <class T> T* engine::GameObject::Cast(Component* c) {
    if (c->destroyed_) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        return detail::IsA<T>(typeid(*c), c) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c); // an interface beside Component
    }
}
