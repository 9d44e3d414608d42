#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A named object or control that the code relies on is not there: a fault of
// the scene or of a window template. what() is the text of the lookup that
// failed ("Canvas(game object) is null !!!"); the operation that asked stops.
class MissingObjectError : public std::runtime_error {
public:
    explicit MissingObjectError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace engine
