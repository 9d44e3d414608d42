#pragma once

// Components and their lifecycle.
//
// Contract (called by the engine, never by other code):
// - Awake: once, when the component is created on an active object (after
//   the whole template when it is part of a prefab or scene being built; see
//   BuildScope). On an object that is inactive in the hierarchy, Awake waits
//   for the object's first activation, so a window's lookups of its named
//   children always see them active.
// - OnEnable / OnDisable: when the component becomes active and enabled (after
//   Awake) and when it stops being so (its object or an ancestor is
//   deactivated, it is disabled, or it is destroyed while active).
// - Start: once, at the beginning of the first frame in which the component is
//   active and enabled, before any Update of that frame.
// - Update: every frame while active and enabled.
// - OnDestroy: once, when its object is destroyed (scene change included), if
//   Awake ran.
//   Window singletons clear their cached instance here (or hold it as a
//   Weak<T>, which turns empty by itself).
// Deactivating the object stops the component's timed sequences; disabling
// the component does not (it only stops Update).
// An exception escaping one of these steps, a timed sequence or a pointer
// handler disables the component and is logged (Fault.h); it never leaves
// the frame.

#include "engine/Sequence.h"
#include "engine/Weak.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class RectTransform;

class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return object_; }
    RectTransform* rectTransform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    template <class T> T* GetComponent() const;

    // ---- Timed sequences (engine/Sequence.h) ----
    SequenceId StartCoroutine(Sequence sequence);
    // Starts the sequence a lambda (or other callable) makes, keeping the
    // callable alive while it runs, so its captures stay valid.
    template <class F>
    requires std::is_invocable_r_v < Sequence, std::decay_t<F>
    & > SequenceId StartCoroutine(F&& make) {
        auto holder = std::make_shared<std::decay_t<F>>(std::forward<F>(make));
        Sequence sequence = (*holder)();
        return SequenceRunner::Start(this, std::move(sequence), std::move(holder));
    }
    void StopCoroutine(SequenceId id);
    void StopAllCoroutines();
    std::size_t RunningCoroutines() const;

    // ---- Named functions (animation key-frame events, GameObject::SendMessage) ----
    void RegisterMessage(std::string function_name, std::function<void()> fn);

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Loop;
    friend class BuildScope;
    friend class SequenceRunner;
    friend class Fault;

    void RunAwake();
    void RunEnable();
    void RunDisable();

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enabled_called_ = false; // OnEnable ran and OnDisable has not
    bool faulted_ = false;        // disabled by a fault (Fault.h), not enabled since
    int sequences_ = 0;
    std::vector<std::pair<std::string, std::function<void()>>> messages_;
};

} // namespace engine

#include "engine/GameObject.h"

template <class T> T* engine::Component::GetComponent() const {
    return object_->GetComponent<T>();
}
