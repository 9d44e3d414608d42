#pragma once

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

// The one component T on an object of its own outside the scenes (found by
// name, made on first use), for work that must outlive a window and its
// scene: a save that uploads, a claim waiting for its answer.
template <class T> T& Persistent_Component(const char* name) {
    if (engine::GameObject* found = engine::SceneManager::Persistent().Find(name))
        if (T* component = found->GetComponent<T>())
            return *component;
    engine::GameObject* obj = engine::GameObject::Create(name);
    engine::SceneManager::DontDestroyOnLoad(obj);
    return *obj->AddComponent<T>();
}

// That component when it has been made, else null.
template <class T> T* Find_Persistent_Component(const char* name) {
    engine::GameObject* found = engine::SceneManager::Persistent().Find(name);
    return found ? found->GetComponent<T>() : nullptr;
}
