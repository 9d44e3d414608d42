#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

// A list of subscribers, called in the order they subscribed. Subscribing
// and unsubscribing swap in a new list under a lock, so both are safe from
// any thread, also from inside a call: a call works on the list as it was
// when the call began.
template <class... Args> class Multicast {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id that Remove takes.
    int Add(Handler handler) {
        std::lock_guard guard(lock_);
        auto next = std::make_shared<List>(list_ ? *list_ : List{});
        next->push_back({++last_id_, std::move(handler)});
        list_ = std::move(next);
        return last_id_;
    }

    void Remove(int id) {
        std::lock_guard guard(lock_);
        if (!list_)
            return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *list_) {
            if (entry.Id != id)
                next->push_back(entry);
        }
        list_ = std::move(next);
    }

    bool Empty() const {
        std::lock_guard guard(lock_);
        return !list_ || list_->empty();
    }

    void operator()(Args... args) const {
        std::shared_ptr<const List> list;
        {
            std::lock_guard guard(lock_);
            list = list_;
        }
        if (!list)
            return;
        for (const auto& entry : *list)
            entry.Fn(args...);
    }

private:
    struct Entry {
        int Id;
        Handler Fn;
    };
    using List = std::vector<Entry>;
    mutable std::mutex lock_;
    std::shared_ptr<const List> list_;
    int last_id_ = 0;
};

} // namespace net
