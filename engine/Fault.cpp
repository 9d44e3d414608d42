/*
 * Turns an exception caught around a component's or a tween's step into one log line, and switches
 * the faulty component off. ClassName, PathOf and Describe supply the parts of that line. The
 * component overload sets faulted_ before it does anything else, so later faults of the same
 * component are dropped, while the tween overload only logs and leaves the cancelling to its
 * caller.
 */
#include "engine/Fault.h"

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

std::string ClassName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter; if it fails, the
    // mangled name is logged instead.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

} // namespace

std::string Fault::PathOf(const GameObject* object) {
    // Collected leaf first and joined in reverse: OK, Window, Canvas becomes Canvas/Window/OK. A
    // null object gives an empty path.
    std::vector<const std::string*> names;
    for (const GameObject* o = object; o; o = o->parent()) {
        names.push_back(&o->name());
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += (path.empty() ? "" : "/") + **it;
    }
    return path;
}

std::string Fault::Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

void Fault::Report(Component* c, std::string_view step, std::exception_ptr error) {
    if (!c || c->faulted_) {
        return;
    }
    c->faulted_ = true;
    Debug::Log("Fault: " + ClassName(*c) + " on " + PathOf(c->gameObject()) + " threw in " +
               std::string(step) + ": " + Describe(error) + "; the component is disabled");
    c->StopAllCoroutines();
    // Its OnDisable is one more of its own steps: a second fault there changes nothing.
    try {
        c->SetEnabled(false);
    } catch (...) {
    }
}

void Fault::Report(GameObject* owner, std::string_view step, std::exception_ptr error) {
    Debug::Log("Fault: a tween on " + PathOf(owner) + " threw in " + std::string(step) + ": " +
               Describe(error) + "; the tween is cancelled");
}

} // namespace engine
