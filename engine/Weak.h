#pragma once

#include <memory>

namespace engine {

// Base of everything that can be destroyed while others still point at it
// (objects and components). A Weak<T> taken from it turns empty the moment
// the object is destroyed, so a cached window instance or a callback's target
// never dangles.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { MarkDead(); }

    bool alive() const { return !dead_; }

protected:
    void MarkDead() {
        dead_ = true;
        if (token_) {
            *token_ = false;
        }
    }

private:
    template <class T> friend class Weak;
    const std::shared_ptr<bool>& Token() const {
        if (!token_) {
            token_ = std::make_shared<bool>(!dead_);
        }
        return token_;
    }

    mutable std::shared_ptr<bool> token_;
    bool dead_ = false;
};

template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* p) : p_(p) { // NOLINT: implicit on purpose, like a pointer
        if (p) {
            token_ = static_cast<const Lifetime*>(p)->Token();
        }
    }

    T* get() const { return p_ && token_ && *token_ ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Weak(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* p_ = nullptr;
    std::shared_ptr<bool> token_;
};

} // namespace engine
