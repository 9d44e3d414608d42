/*
 * Runs the enable side of a component's lifecycle and passes its coroutines on to SequenceRunner.
 * RunAwake and SetEnabled go through RunEnable and RunDisable, whose shared enabled_called_ flag
 * pairs each OnDisable with an earlier OnEnable.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/RectTransform.h"

namespace engine {

RectTransform* Component::rectTransform() const {
    return object_->rectTransform();
}

const std::string& Component::name() const {
    return object_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) {
        return;
    }
    enabled_ = enabled;
    faulted_ = faulted_ && !enabled;
    // Before Awake, or on an inactive object, only the flag changes; RunAwake reads it when it
    // decides whether to enable.
    if (!awoken_ || !object_->activeInHierarchy()) {
        return;
    }
    if (enabled) {
        RunEnable();
    } else {
        RunDisable();
    }
}

void Component::RunAwake() {
    awoken_ = true;
    Awake();
    // Checked after Awake, which may itself have disabled the component or deactivated its object;
    // OnEnable is then skipped.
    if (isActiveAndEnabled()) {
        RunEnable();
    }
}

void Component::RunEnable() {
    if (!enabled_called_) {
        enabled_called_ = true;
        OnEnable();
    }
}

void Component::RunDisable() {
    if (enabled_called_) {
        enabled_called_ = false;
        OnDisable();
    }
}

SequenceId Component::StartCoroutine(Sequence sequence) {
    return SequenceRunner::Start(this, std::move(sequence));
}

void Component::StopCoroutine(SequenceId id) {
    SequenceRunner::Stop(id);
}

void Component::StopAllCoroutines() {
    if (sequences_ > 0) {
        SequenceRunner::StopAll(this);
    }
}

std::size_t Component::RunningCoroutines() const {
    return sequences_ > 0 ? SequenceRunner::Count(this) : 0;
}

void Component::RegisterMessage(std::string function_name, std::function<void()> fn) {
    messages_.emplace_back(std::move(function_name), std::move(fn));
}

} // namespace engine
