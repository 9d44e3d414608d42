#pragma once

namespace engine {

// Implemented by components that act on the device back key. One press goes
// to one handler: at the start of the frame the event system picks the
// top-most (in drawing order) active and enabled component whose TakesBackKey
// holds, and only that one gets true from Input::TakeBackKey during the
// frame. A fallback handler (a scene controller) is picked only when no other
// handler takes the key.
class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    // Whether it takes the key now; one that takes it and does nothing
    // swallows it (a running fade, a busy spinner).
    virtual bool TakesBackKey() const { return true; }
    virtual bool BackKeyFallback() const { return false; }
};

} // namespace engine
