#pragma once

// Faults of the frame's own steps.
//
// An exception that escapes a component's Start, Update, a step of one of its
// timed sequences, a pointer or text handler (a button's click and what it
// runs) is caught here: one line goes to the debug log with the component's
// class, the object's path from its root and the message, and the component
// is disabled with its timed sequences stopped, so it does not throw again
// every frame. A tween whose callback throws is cancelled the same way. The
// frame loop and every other object go on: one faulty handler never takes
// the app down.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;
class GameObject;

class Fault {
public:
    // Runs f as `step` of component c (or of a tween on a GameObject, which
    // the caller then cancels); false when it threw, reported as above.
    template <class Target, class F> static bool Guard(Target* target, std::string_view step, F&& f) {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            Report(target, step, std::current_exception());
            return false;
        }
    }

    // Logs the fault once per component and disables it.
    static void Report(Component* c, std::string_view step, std::exception_ptr error);
    static void Report(GameObject* owner, std::string_view step, std::exception_ptr error);

    // "Canvas/TTitle_Window/OK_Button": the names from the root down.
    static std::string PathOf(const GameObject* object);
    // The exception's message, or a word for one that is not a std::exception.
    static std::string Describe(std::exception_ptr error);
};

} // namespace engine
