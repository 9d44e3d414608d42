#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

// An object of the active scene named by a PATH: the chain of names from one
// of the scene's roots down, separated by "/", where "*" stands for any one
// name ("Canvas/*/OK_Button"). Where several objects fit, the first in sibling
// order (depth first) counts, and one that is active in the hierarchy comes
// before one that is not, so that a path through the windows names the one
// on the screen when a hidden one has the same names.
class ScenePath {
public:
    struct Found {
        engine::GameObject* object = nullptr;
        // When nothing fits: the deepest object that fitted the start of the
        // path ("" when not even a root did) and the name looked for under it.
        std::string deepest;
        std::string missing;

        // Why nothing fits: `Canvas/TTitle_Window has no child "Guest_Button"`.
        std::string Why() const;
    };

    static Found Find(std::string_view path);
    // Every object the path fits that is active in the hierarchy, in the
    // order Find looks at them.
    static std::vector<engine::GameObject*> Find_Active(std::string_view path);
};

} // namespace app
