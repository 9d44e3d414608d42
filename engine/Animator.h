#pragma once

// Animation controllers driven by named triggers.
//
// A controller is a set of named states, each playing a clip: a length in
// seconds, optionally looping, an optional sampler that poses the object at a
// time (moves, fades), and key-frame events that call a named function of
// the object's components (GameObject::SendMessage) when the clip passes
// their time. A trigger moves to the state it names in the transition table;
// a state may go on to a next state when its clip ends. The first state added
// is the entry state. Animators advance in their Update, by game time, so an
// inactive object's animator stands still.

#include "engine/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AnimationClip {
    struct Event {
        float time = 0;
        std::string function;
    };
    float length = 0;
    bool loop = false;
    std::vector<Event> events;
    // Poses the animator's object at time t of the clip.
    std::function<void(GameObject&, float t)> sample;
};

class Animator : public Component {
public:
    void AddState(const std::string& name, AnimationClip clip, const std::string& next = "");
    // SetTrigger(trigger) moves to state `to`.
    void AddTransition(const std::string& trigger, const std::string& to);

    // Unknown triggers are ignored (and logged).
    void SetTrigger(const std::string& trigger);
    // Goes to a state directly, from its start.
    void Play(const std::string& state);

    const std::string& currentState() const;
    float stateTime() const { return time_; }
    // Every trigger set, in order (for tests and the debug view).
    const std::vector<std::string>& triggerHistory() const { return history_; }

protected:
    void Update() override;

private:
    struct State {
        std::string name;
        AnimationClip clip;
        std::string next;
    };
    State* Find(const std::string& name);
    void Enter(State* s);

    std::vector<State> states_;
    std::vector<std::pair<std::string, std::string>> transitions_;
    std::vector<std::string> history_;
    std::string current_;
    float time_ = 0;
};

} // namespace engine
