#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of handlers (a button's click, a toggle's change). AddListener gives
// an id that RemoveListener takes, so a handler can be detached again.
// Invoking works on a copy of the list: a handler may add or remove handlers,
// or destroy the control, while it runs.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    int AddListener(Handler handler) {
        handlers_.emplace_back(++next_id_, std::move(handler));
        return next_id_;
    }
    void RemoveListener(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void RemoveAllListeners() { handlers_.clear(); }
    std::size_t ListenerCount() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        auto copy = handlers_;
        for (auto& h : copy) {
            h.second(args...);
        }
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_id_ = 0;
};

} // namespace engine
