/*
 * Runs a state machine over named clips. Triggers, Play and finished clips lead to Enter, which
 * restarts the time, poses the object and sends the entry events; Update then advances the time,
 * sends the events it passed and poses again. Event handlers may change the state themselves, so
 * Update checks for that after each message.
 */
#include "engine/Animator.h"

#include "engine/Debug.h"
#include "engine/Time.h"

namespace engine {

void Animator::AddState(const std::string& name, AnimationClip clip, const std::string& next) {
    states_.push_back({name, std::move(clip), next});
    if (current_.empty()) {
        current_ = name;
        time_ = 0;
    }
}

void Animator::AddTransition(const std::string& trigger, const std::string& to) {
    transitions_.emplace_back(trigger, to);
}

// The first state of a given name wins. The pointer lasts only until AddState grows the vector.
Animator::State* Animator::Find(const std::string& name) {
    for (auto& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

const std::string& Animator::currentState() const {
    return current_;
}

void Animator::SetTrigger(const std::string& trigger) {
    history_.push_back(trigger);
    // Transitions do not depend on the current state; the first entry for the trigger is taken.
    for (auto& [name, to] : transitions_) {
        if (name == trigger) {
            Enter(Find(to));
            return;
        }
    }
    Debug::Log("Animator " + gameObject()->name() + ": no transition for trigger " + trigger);
}

void Animator::Play(const std::string& state) {
    Enter(Find(state));
}

void Animator::Enter(State* s) {
    if (!s) {
        return;
    }
    current_ = s->name;
    time_ = 0;
    if (s->clip.sample) {
        s->clip.sample(*gameObject(), 0);
    }
    // Events at time 0 fire on entry.
    for (auto& e : s->clip.events) {
        if (e.time <= 0) {
            gameObject()->SendMessage(e.function);
        }
    }
}

void Animator::Update() {
    State* s = Find(current_);
    if (!s) {
        return;
    }
    const AnimationClip& clip = s->clip;
    float before = time_;
    float after = before + Time::deltaTime();
    std::string state = current_;
    // Events in (before, after]; a looping clip wraps and fires again.
    auto fire = [&](float from, float to) {
        for (auto& e : clip.events) {
            // The half-open range sends an event on a frame boundary once: at time 1.0 it belongs
            // to (0.9, 1.0], not to (1.0, 1.1].
            if (e.time > from && e.time <= to) {
                gameObject()->SendMessage(e.function);
                if (current_ != state || destroyed()) {
                    return false; // an event moved the animator on
                }
            }
        }
        return true;
    };
    if (clip.length <= 0) {
        if (!s->next.empty()) {
            Enter(Find(s->next));
        }
        return;
    }
    if (after < clip.length) {
        time_ = after;
        if (fire(before, after) && clip.sample) {
            clip.sample(*gameObject(), time_);
        }
        return;
    }
    if (!fire(before, clip.length)) {
        return;
    }
    if (clip.loop) {
        // Drops the whole rounds: length 1 and after 2.5 leave 0.5. Rounds skipped inside one long
        // frame do not send their events again.
        time_ = after - clip.length * static_cast<float>(static_cast<int>(after / clip.length));
        // Starting from -1 lets events at time 0 take part in the new round.
        if (fire(-1, time_) && clip.sample) {
            clip.sample(*gameObject(), time_);
        }
        return;
    }
    // Without a next state the clip rests here: later updates find an empty event range and pose
    // the end again.
    time_ = clip.length;
    if (clip.sample) {
        clip.sample(*gameObject(), clip.length);
    }
    if (!s->next.empty()) {
        Enter(Find(s->next));
    }
}

} // namespace engine
