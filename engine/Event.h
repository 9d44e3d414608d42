#pragma once

#include "engine/Subscription.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// The one event type of the program: a control's click or change, a scene
// load, a socket's events, the event bus to the user interface. Handlers are
// called in the order they were added.
//
// Adding and removing swap in a new list under a lock, so both are safe from
// any thread and from inside a call: a call works on the list as it was when
// it began, and a handler may add or remove handlers, or destroy the control,
// while it runs.
//
// AddListener gives an id that RemoveListener takes; Subscribe gives a
// Subscription that removes the handler when it ends, also when the event
// has gone first. A component keeps the Subscription as a member and its
// handler captures a Weak of the component, so the handler neither outlives
// the component nor runs on a destroyed one.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    int AddListener(Handler handler) {
        State& s = *state_;
        std::lock_guard guard(s.lock);
        auto next = std::make_shared<List>(s.list ? *s.list : List{});
        next->push_back({++s.last_id, std::move(handler)});
        s.list = std::move(next);
        return s.last_id;
    }
    void RemoveListener(int id) { Remove(*state_, id); }
    void RemoveAllListeners() {
        std::lock_guard guard(state_->lock);
        state_->list.reset();
    }
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const int id = AddListener(std::move(handler));
        return Subscription([state = std::weak_ptr<State>(state_), id] {
            if (auto s = state.lock()) {
                Remove(*s, id);
            }
        });
    }

    std::size_t ListenerCount() const {
        std::lock_guard guard(state_->lock);
        return state_->list ? state_->list->size() : 0;
    }
    bool Empty() const { return ListenerCount() == 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> list;
        {
            std::lock_guard guard(state_->lock);
            list = state_->list;
        }
        if (!list) {
            return;
        }
        for (const auto& entry : *list) {
            entry.fn(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    using List = std::vector<Entry>;
    struct State {
        mutable std::mutex lock;
        std::shared_ptr<const List> list;
        int last_id = 0;
    };

    static void Remove(State& s, int id) {
        std::lock_guard guard(s.lock);
        if (!s.list) {
            return;
        }
        auto next = std::make_shared<List>();
        for (const auto& entry : *s.list) {
            if (entry.id != id) {
                next->push_back(entry);
            }
        }
        s.list = std::move(next);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace engine
