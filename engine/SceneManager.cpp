/*
 * Keeps the registered builders and the two live scenes, active and persistent, in one
 * function-local state. A load tears down the active scene, gets a fresh one from Active(), which
 * also creates and sizes the canvas, runs the builder on that canvas and then raises the loaded
 * event. During a frame the request is only recorded, and ApplyPending carries it out later.
 */
#include "engine/SceneManager.h"

#include "engine/CanvasScaler.h"
#include "engine/Debug.h"
#include "engine/FrameNotes.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

#include <map>
#include <memory>

namespace engine {

namespace {

struct State {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string pending;
    // A flag of its own, because the empty string can be a registered name too.
    bool has_pending = false;
    Event<const std::string&> loaded;
    Event<Vec2> resized;
};

State& S() {
    static State state;
    return state;
}

} // namespace

void SceneManager::Register(const std::string& name, Builder builder) {
    S().builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return S().builders.count(name) > 0;
}

std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : S().builders) {
        names.push_back(name);
    }
    return names;
}

Scene& SceneManager::Active() {
    State& s = S();
    // Made on first use, and again after LoadScene or Reset has dropped the old one. s.active is
    // set before FitCanvas runs, which would otherwise return early.
    if (!s.active) {
        s.active = std::make_unique<Scene>("");
        s.active->canvas_ = GameObject::CreateIn("Canvas", nullptr, s.active.get());
        FitCanvas();
    }
    return *s.active;
}

Vec2 SceneManager::CanvasSize() {
    return CanvasScaler::SizeFor(Screen::width(), Screen::height());
}

void SceneManager::FitCanvas() {
    State& s = S();
    if (!s.active || !s.active->canvas_) {
        return;
    }
    // The lower left corner stays at the world's origin.
    const Vec2 size = CanvasSize();
    RectTransform* rt = s.active->canvas_->rectTransform();
    // An unchanged size raises no event.
    if (rt->sizeDelta == size) {
        return;
    }
    rt->sizeDelta = size;
    // Half the size: a 1280 x 720 canvas is put at 640, 360.
    rt->anchoredPosition = size / 2;
    s.resized.Invoke(size);
}

Event<Vec2>& SceneManager::canvasResized() {
    return S().resized;
}

Scene& SceneManager::Persistent() {
    State& s = S();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    }
    return *s.persistent;
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->destroyed()) {
        return;
    }
    Scene& keep = Persistent();
    if (obj->scene() == &keep) {
        return;
    }
    // A child leaves its parent (which stays with its scene) and becomes a
    // persistent root itself.
    bool before = obj->activeInHierarchy();
    // Ownership passes through this local pointer from the old holder to the persistent roots.
    auto owned = obj->Detach();
    obj->parent_ = nullptr;
    obj->scene_ = &keep;
    keep.roots_.push_back(std::move(owned));
    // Leaving an inactive parent can turn the object active. Only a flip is propagated, and then
    // !before is the new state.
    if (obj->activeInHierarchy() != before) {
        obj->PropagateActive(!before);
    }
}

const std::string& SceneManager::PendingScene() {
    static const std::string none;
    return S().has_pending ? S().pending : none;
}

Event<const std::string&>& SceneManager::sceneLoaded() {
    return S().loaded;
}

bool SceneManager::LoadScene(const std::string& name) {
    State& s = S();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Debug::Log("LoadScene: no scene named \"" + name + "\"");
        return false;
    }
    // The name was checked above, so an unknown one fails at once and leaves an earlier request in
    // place.
    if (Loop::InFrame()) {
        s.pending = name;
        s.has_pending = true;
        return true;
    }
    s.has_pending = false;
    // The old scene goes first, so that its windows' cached instances are
    // cleared before the new scene's windows are made.
    if (s.active) {
        s.active->DestroyAll();
        GameObject::FlushDestroyed();
        s.active.reset();
    }
    const FrameNotes::Timed noted("scene " + name + " built");
    Scene& scene = Active();
    scene.name_ = name;
    // A copy, so that registering the same name again from inside the builder does not replace the
    // function while it runs.
    Builder builder = it->second;
    {
        // The scope closes before the event below, so listeners run after the build is committed.
        BuildScope build;
        builder(*scene.canvas_);
        build.Commit();
    }
    s.loaded.Invoke(name);
    return true;
}

void SceneManager::ApplyPending() {
    State& s = S();
    if (s.has_pending) {
        // LoadScene takes the name by reference and may write s.pending itself, so it is given a
        // copy.
        std::string name = s.pending;
        s.has_pending = false;
        LoadScene(name);
    }
}

void SceneManager::Reset() {
    State& s = S();
    s.has_pending = false;
    if (s.active) {
        s.active->DestroyAll();
    }
    if (s.persistent) {
        s.persistent->DestroyAll();
    }
    // One flush serves both scenes, and the Scene objects are released only after it.
    GameObject::FlushDestroyed();
    s.active.reset();
    s.persistent.reset();
}

} // namespace engine
