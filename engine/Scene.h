#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// One scene's objects: its roots in drawing order, the first being "Canvas"
// under which its windows live. The persistent set (SceneManager::Persistent)
// is a scene too, without a canvas, that is never unloaded.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // The root "Canvas"; null in the persistent set.
    GameObject* Canvas() const { return canvas_; }

    std::size_t rootCount() const { return roots_.size(); }
    GameObject* GetRoot(std::size_t index) const { return roots_[index].get(); }

    // The first active object named exactly `name`, roots in order, each depth first.
    GameObject* Find(std::string_view name) const;

    // Destroys every root (at the end of the frame their memory goes).
    void DestroyAll();

private:
    friend class GameObject;
    friend class SceneManager;

    std::string name_;
    GameObject* canvas_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace engine
