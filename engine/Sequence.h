#pragma once

// Timed sequences: C++20 coroutines owned by a component.
//
//   engine::Sequence TTitle_Window::OnCoroutine_Room_List() {
//       ...
//       co_await engine::NextFrame();
//   }
//   StartCoroutine(OnCoroutine_Room_List());
//
// Contract:
// - StartCoroutine runs the sequence at once up to its first co_await; it is
//   resumed by the frame loop once what it waits for is there. Several run
//   interleaved, in the order they were started.
// - What can be awaited:
//     Wait(seconds)          game time (Time::time) has advanced that much
//     WaitRealtime(seconds)  real time (Time::realtimeSinceStartup) likewise
//     NextFrame()            the sequence phase of the next frame
//     EndOfFrame()           the end of this frame (after tweens and drawing)
//     Until(predicate)       the predicate, checked once per frame; no wait when already true
//     any object with `bool ready()` or `bool Done()` (an HTTP request):
//                            polled once per frame like Until; the object
//                            must outlive the wait (a local or a temporary of
//                            the co_await expression is fine)
//     another Sequence       runs as a sequence of the same owner; resumes
//                            the awaiting one when it ends
//   A sequence never resumes in the same phase of the same frame in which it
//   suspended, so Wait(0) and NextFrame() both take one frame.
// - The owner's StopAllCoroutines stops them, and so does deactivating the
//   owner's object (or an ancestor) or destroying it. A stopped sequence's
//   frame is destroyed (its locals are released); a sequence that stops
//   itself ends at its next co_await.
// - An exception escaping a sequence ends it; it is logged and its owner is
//   disabled with its other sequences stopped (Fault.h).
// - Lambdas: a coroutine lambda reads its captures from the lambda object, so
//   calling a temporary lambda and starting the result leaves them dangling
//   after the first co_await. Hand the lambda itself to StartCoroutine
//   (StartCoroutine([this]() -> Sequence { ... })): it keeps the lambda alive
//   as long as the sequence. Member functions and free functions taking their
//   arguments by value are safe as they are.
// - A sequence stopped while it awaits another also stops that one.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
using SequenceId = std::uint64_t;

struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
};
struct WaitRealtime {
    double seconds;
    explicit WaitRealtime(double s) : seconds(s) {}
};
struct NextFrame {};
struct EndOfFrame {};
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
};

template <class T>
concept Pollable = requires(T& t) {
    { t.ready() } -> std::convertible_to<bool>;
}
|| requires(T& t) {
    { t.Done() } -> std::convertible_to<bool>;
};

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended sequence waits for.
    struct WaitState {
        enum class Kind { None, GameTime, RealTime, Frame, EndOfFrame, Poll, Child };
        Kind kind = Kind::None;
        double until = 0;
        std::function<bool()> poll;
        SequenceId child = 0;
    };

    struct Awaiter {
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        WaitState wait;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        Awaiter await_transform(Wait w);
        Awaiter await_transform(WaitRealtime w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(Until u);
        Awaiter await_transform(Sequence&& child);
        template <Pollable T> Awaiter await_transform(T& object) {
            if constexpr (requires { object.ready(); }) {
                return PollAwait([&object] { return static_cast<bool>(object.ready()); });
            } else {
                return PollAwait([&object] { return static_cast<bool>(object.Done()); });
            }
        }
        template <Pollable T>
        requires(!std::is_lvalue_reference_v<T>) Awaiter await_transform(T&& object) {
            return await_transform(static_cast<T&>(object));
        }

    private:
        Awaiter PollAwait(std::function<bool()> poll);
    };

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    // A sequence that was never started is simply dropped.
    ~Sequence();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// The scheduler of all sequences; the frame loop drives it.
class SequenceRunner {
public:
    enum class Phase { Update, EndOfFrame };

    // Starts seq owned by owner (see StartCoroutine); 0 when it was not
    // started (the owner's object is inactive) or ended at once.
    // keep: what must live as long as the sequence (the lambda it came from).
    static SequenceId Start(Component* owner, Sequence seq, std::shared_ptr<void> keep = nullptr);
    static void Stop(SequenceId id);
    static void StopAll(Component* owner);
    static bool IsRunning(SequenceId id);
    // Sequences that have not ended.
    static std::size_t Count();
    static std::size_t Count(const Component* owner);

    // Resumes every sequence whose wait is over in this phase.
    static void Tick(Phase phase);
    // Stops everything (between tests, at shutdown).
    static void Reset();

private:
    static void Adjust(Component* owner, int delta);
    static void Resume(void* entry);
    static void Finish(void* entry);
};

} // namespace engine
