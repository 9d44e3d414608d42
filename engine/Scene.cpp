/*
 * Walks a scene's root objects, to look one up by name or to destroy them all.
 */
#include "engine/Scene.h"

#include "engine/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& root : roots_) {
        if (GameObject* found = root->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

void Scene::DestroyAll() {
    // The pointers are copied first, so the loop does not depend on roots_ staying unchanged while
    // Destroy runs.
    std::vector<GameObject*> roots;
    for (auto& r : roots_) {
        roots.push_back(r.get());
    }
    for (GameObject* r : roots) {
        GameObject::Destroy(r);
    }
    canvas_ = nullptr;
}

} // namespace engine
