/*
 * Keeps the object tree: who owns whom, which objects count as active, and when components get
 * their callbacks. Parents own children and scenes own roots through unique_ptr lists, so a move
 * is a Detach from one list and a push to another. SetActive and SetParent compare
 * activeInHierarchy before and after, and call PropagateActive only when it changed. Destroy runs
 * callbacks at once but parks the memory in static lists until FlushDestroyed. An open BuildScope
 * holds Awake back in a shared queue, which the outermost Commit runs.
 */
#include "engine/GameObject.h"

#include "engine/Debug.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<std::unique_ptr<GameObject>>& DeadObjects() {
    static std::vector<std::unique_ptr<GameObject>> dead;
    return dead;
}

std::vector<std::unique_ptr<Component>>& DeadComponents() {
    static std::vector<std::unique_ptr<Component>> dead;
    return dead;
}

// The Weak reference lets an object be destroyed by other means before its time; DestroyDue then
// just drops the entry.
struct DelayedDestroy {
    Weak<GameObject> obj;
    double due;
};

std::vector<DelayedDestroy>& Delayed() {
    static std::vector<DelayedDestroy> list;
    return list;
}

// Nested scopes share this one queue; depth tells the outermost Commit from the inner ones.
struct BuildState {
    int depth = 0;
    std::vector<Weak<Component>> pending;
};

BuildState& Build() {
    static BuildState state;
    return state;
}

// A std::exception from one callback is logged here, so the teardown goes on to the next
// component.
template <class F> void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::Log(std::string(what) + " failed: " + e.what());
    }
}

} // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

// Weak references are emptied before anything is freed, and the children go before this object's
// own components.
GameObject::~GameObject() {
    MarkDead();
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return CreateIn(std::move(name), parent, parent ? nullptr : &SceneManager::Active());
}

GameObject* GameObject::CreateIn(std::string name, GameObject* parent, Scene* scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // The raw pointer is taken before ownership moves into the parent's or the scene's list.
    GameObject* obj = owned.get();
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        obj->scene_ = scene;
        scene->roots_.push_back(std::move(owned));
    }
    auto rect = std::make_unique<RectTransform>();
    obj->rect_ = rect.get();
    rect->object_ = obj;
    // The RectTransform bypasses Attach, so it is marked as awoken by hand; otherwise the first
    // activation would run Awake on it.
    rect->awoken_ = true;
    obj->components_.push_back(std::move(rect));
    return obj;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        // A destroyed ancestor counts as inactive, even while its memory is still held.
        if (!o->active_ || o->destroyed_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (destroyed_ || active_ == active) {
        return;
    }
    // Under an inactive parent the flag flips but both values are false, so no callback runs until
    // the parent is activated.
    bool before = activeInHierarchy();
    active_ = active;
    bool after = activeInHierarchy();
    if (before != after) {
        PropagateActive(after);
    }
}

void GameObject::PropagateActive(bool now_active) {
    // Callbacks may add or destroy components, so the loop runs over a copy. The pointers stay
    // valid because destroyed components are kept until the flush; destroyed_ is checked for each.
    std::vector<Component*> comps;
    for (auto& c : components_) {
        comps.push_back(c.get());
    }
    for (Component* c : comps) {
        if (c->destroyed_) {
            continue;
        }
        if (now_active) {
            if (!c->awoken_) {
                // During a build no Awake runs here; Commit runs it for the components in its
                // queue.
                if (!BuildScope::Open()) {
                    c->RunAwake(); // first activation: Awake, then OnEnable
                }
            } else if (c->enabled_) {
                c->RunEnable();
            }
        } else {
            c->RunDisable();
            if (c->sequences_ > 0) {
                SequenceRunner::StopAll(c);
            }
        }
    }
    std::vector<GameObject*> kids;
    for (auto& k : children_) {
        kids.push_back(k.get());
    }
    for (GameObject* k : kids) {
        // A child whose own flag is off was inactive before and still is, so nothing changes in
        // its subtree.
        if (k->active_ && !k->destroyed_) {
            k->PropagateActive(now_active);
        }
    }
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) {
        o = o->parent_;
    }
    return o->scene_;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::Siblings() const {
    return parent_ ? parent_->children_ : scene_->roots_;
}

// Hands ownership to the caller and leaves parent_ and scene_ as they were. Siblings picks the
// list by parent_, so this must run before parent_ is changed.
std::unique_ptr<GameObject> GameObject::Detach() {
    auto& list = Siblings();
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::SetParent(GameObject* new_parent) {
    if (destroyed_ || new_parent == parent_) {
        return;
    }
    // IsChildOf also counts the object itself, so this refuses both a cycle and self-parenting.
    if (new_parent && new_parent->IsChildOf(this)) {
        Debug::Log("SetParent: " + name_ + " cannot move under its own descendant " + new_parent->name_);
        return;
    }
    bool before = activeInHierarchy();
    // Read before parent_ is cleared: only a root stores scene_, so a child has to climb to find
    // it.
    Scene* home = scene();
    auto owned = Detach();
    if (new_parent) {
        parent_ = new_parent;
        scene_ = nullptr;
        new_parent->children_.push_back(std::move(owned));
    } else {
        parent_ = nullptr;
        scene_ = home;
        home->roots_.push_back(std::move(owned));
    }
    bool after = activeInHierarchy();
    if (before != after) {
        PropagateActive(after);
    }
}

int GameObject::GetSiblingIndex() const {
    auto& list = Siblings();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    if (destroyed_) {
        return;
    }
    auto& list = Siblings();
    int from = GetSiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    // Moving from 0 to 2 turns A B C D into B C A D; moving from 3 to 1 gives A D B C. The others
    // keep their order.
    if (from < to) {
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    } else if (from > to) {
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    }
}

void GameObject::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(Siblings().size()) - 1);
}

void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

GameObject* GameObject::Find(std::string_view name) {
    // Ancestors are checked once here, so FindActive needs only each child's own flag on the way
    // down.
    return activeInHierarchy() ? FindActive(name) : nullptr;
}

GameObject* GameObject::FindActive(std::string_view name) {
    if (name_ == name) {
        return this;
    }
    for (auto& child : children_) {
        if (child->active_) {
            if (GameObject* found = child->FindActive(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

void GameObject::Visit(const std::function<void(GameObject&)>& fn, bool active_only) {
    if (active_only && !active_) {
        return;
    }
    fn(*this);
    // Size and element are read anew each turn, so fn may append children here, and they are
    // visited too.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->Visit(fn, active_only);
    }
}

bool GameObject::FindFirst(const std::function<bool(GameObject&)>& fn, bool include_inactive) {
    if (!include_inactive && !activeInHierarchy()) {
        return false;
    }
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (fn(o)) {
            return true;
        }
        for (auto& child : o.children_) {
            if ((include_inactive || child->active_) && walk(*child)) {
                return true;
            }
        }
        return false;
    };
    return walk(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    // Queued even when the object is inactive, since it may be activated before the build ends;
    // Commit checks again. Outside a build, a component on an inactive object waits for
    // PropagateActive.
    if (BuildScope::Open()) {
        BuildScope::Defer(c);
    } else if (activeInHierarchy()) {
        c->RunAwake();
    }
}

bool GameObject::SendMessage(std::string_view function_name) {
    // The functions are copied out before any runs, so a handler may add or destroy components
    // without disturbing the loop. Every match is called, duplicates included.
    std::vector<std::function<void()>> calls;
    for (auto& c : components_) {
        if (c->destroyed_) {
            continue;
        }
        for (auto& [name, fn] : c->messages_) {
            if (name == function_name) {
                calls.push_back(fn);
            }
        }
    }
    for (auto& fn : calls) {
        fn();
    }
    return !calls.empty();
}

// Only collects, parents before their children; Destroy goes through its steps in this order.
void GameObject::DestroyTree(std::vector<GameObject*>& order) {
    order.push_back(this);
    for (auto& child : children_) {
        child->DestroyTree(order);
    }
}

void GameObject::Destroy(GameObject* obj) {
    if (!obj || obj->destroyed_) {
        return;
    }
    std::vector<GameObject*> order;
    obj->DestroyTree(order);
    // Taken for the whole subtree before the first OnDisable, which could itself switch objects
    // off.
    std::vector<bool> was_active;
    for (GameObject* o : order) {
        was_active.push_back(o->activeInHierarchy());
    }
    std::vector<Component*> comps;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (auto& c : order[i]->components_) {
            comps.push_back(c.get());
            if (was_active[i]) {
                Guarded("OnDisable", [&] { c->RunDisable(); });
            }
        }
    }
    for (GameObject* o : order) {
        // Set only after every OnDisable has run. From here SetActive and SetParent on these
        // objects do nothing, and a nested Destroy of one returns at once.
        o->destroyed_ = true;
        if (o->tweenCount_ > 0) {
            Tween::CancelAll(o);
        }
    }
    for (Component* c : comps) {
        if (c->sequences_ > 0) {
            SequenceRunner::StopAll(c);
        }
    }
    for (Component* c : comps) {
        // A component that never had Awake gets no OnDestroy.
        if (!c->destroyed_ && c->awoken_) {
            Guarded("OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    // Marked in a separate pass, so that each OnDestroy can still find the other components
    // through GetComponent.
    for (Component* c : comps) {
        c->destroyed_ = true;
        c->MarkDead();
    }
    for (GameObject* o : order) {
        o->MarkDead();
    }
    // Moving the top object is enough, as it owns the rest of the subtree.
    DeadObjects().push_back(obj->Detach());
}

void GameObject::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) {
        return;
    }
    if (delay <= 0) {
        Destroy(obj);
        return;
    }
    Delayed().push_back({obj, Time::time() + delay});
}

void GameObject::DestroyDue() {
    auto& list = Delayed();
    const double now = Time::time();
    // Destroy runs callbacks that may schedule further delayed destroys, so due entries leave the
    // list first. If one destroys another, the latter's Weak yields null and Destroy ignores it.
    std::vector<Weak<GameObject>> due;
    std::erase_if(list, [&](DelayedDestroy& d) {
        if (!d.obj) {
            return true;
        }
        if (now >= d.due) {
            due.push_back(d.obj);
            return true;
        }
        return false;
    });
    for (auto& w : due) {
        Destroy(w.get());
    }
}

void GameObject::Destroy(Component* component) {
    if (!component || component->destroyed_) {
        return;
    }
    GameObject* obj = component->object_;
    // rect_ is a plain pointer into the component list and would dangle if this component were
    // removed.
    if (component == obj->rect_) {
        Debug::Log("Destroy: the RectTransform of " + obj->name_ + " stays with its object");
        return;
    }
    Guarded("OnDisable", [&] { component->RunDisable(); });
    if (component->sequences_ > 0) {
        SequenceRunner::StopAll(component);
    }
    if (component->awoken_) {
        Guarded("OnDestroy", [&] { component->OnDestroy(); });
    }
    component->destroyed_ = true;
    component->MarkDead();
    auto& list = obj->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
    // Ownership moves to the dead list, so a component can destroy itself from its own method and
    // still exist when that returns.
    DeadComponents().push_back(std::move(*it));
    list.erase(it);
}

void GameObject::FlushDestroyed() {
    // Destructors may destroy more, so both lists are moved out before they are freed and the loop
    // repeats until nothing new arrives. The locals die in reverse order, components before
    // objects.
    while (!DeadObjects().empty() || !DeadComponents().empty()) {
        auto objects = std::move(DeadObjects());
        auto components = std::move(DeadComponents());
        DeadObjects().clear();
        DeadComponents().clear();
    }
}

// ---- BuildScope ----

BuildScope::BuildScope() : start_(Build().pending.size()) {
    ++Build().depth;
}

BuildScope::~BuildScope() {
    if (!committed_) {
        --Build().depth;
        // Drops what was queued since this scope opened: with start_ 3 and five pending, the last
        // two go. The min keeps resize from growing the queue.
        Build().pending.resize(std::min(start_, Build().pending.size()));
    }
}

void BuildScope::Commit() {
    if (committed_) {
        return;
    }
    committed_ = true;
    BuildState& state = Build();
    --state.depth;
    // An inner Commit leaves its components queued for the outermost one.
    if (state.depth > 0) {
        return;
    }
    // The queue is moved out and depth is already 0, so an Awake may open a build of its own or
    // add components that awake at once.
    auto list = std::move(state.pending);
    state.pending.clear();
    for (auto& weak : list) {
        // Skips components that are gone or already awoken; those on inactive objects wait for
        // their first activation.
        if (Component* c = weak.get(); c && !c->awoken_ && c->object_->activeInHierarchy()) {
            c->RunAwake();
        }
    }
}

bool BuildScope::Open() {
    return Build().depth > 0;
}

void BuildScope::Defer(Component* c) {
    Build().pending.emplace_back(c);
}

} // namespace engine
