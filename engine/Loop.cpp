/*
 * Runs one frame in a fixed order: time, input, pollers, component Start and Update, sequences,
 * tweens, the renderer, end-of-frame work, then destruction and pending scene changes. Pollers and
 * the renderer are registered beforehand and kept in one shared state. Reset clears the engine's
 * other systems but leaves these registrations in place.
 */
#include "engine/Loop.h"

#include "engine/RectTransform.h"

#include "engine/Component.h"
#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <vector>

namespace engine {

namespace {

struct State {
    bool in_frame = false;
    int next_poller = 0;
    std::vector<std::pair<int, Loop::Poller>> pollers;
    std::function<void()> renderer;
    std::vector<Component*> batch;
};

State& S() {
    static State state;
    return state;
}

} // namespace

// Components of active objects in update order.
static void Collect(GameObject& o, std::vector<Component*>& out);

bool Loop::InFrame() {
    return S().in_frame;
}

// Ids start at 1 and count up, so a removed poller's id is not given to a later one.
int Loop::AddPoller(Poller poller) {
    S().pollers.emplace_back(++S().next_poller, std::move(poller));
    return S().next_poller;
}

void Loop::RemovePoller(int id) {
    std::erase_if(S().pollers, [id](auto& p) { return p.first == id; });
}

void Loop::SetRenderer(std::function<void()> renderer) {
    S().renderer = std::move(renderer);
}

void Loop::RunFrame(float dt, double real_dt) {
    State& s = S();
    // Clears the flag even if an exception leaves the frame early.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{s.in_frame};
    s.in_frame = true;

    Time::Advance(dt, real_dt);
    Input::BeginFrame();

    // A copy, so a poller may add or remove pollers while running; such changes count from the
    // next frame.
    auto pollers = s.pollers;
    for (auto& p : pollers) {
        p.second();
    }

    // Filled once, before any Start: components added during the passes below wait for the next
    // frame. The vector is kept between frames to reuse its memory.
    std::vector<Component*>& batch = s.batch;
    batch.clear();
    for (Scene* scene : {&SceneManager::Active(), &SceneManager::Persistent()}) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            GameObject* root = scene->GetRoot(i);
            if (root->active_) {
                Collect(*root, batch);
            }
        }
    }
    for (Component* c : batch) {
        // Checked again here because an earlier Start may have disabled this component or its
        // object.
        if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
            // Set before the call, so Start is not tried again however it ends.
            c->started_ = true;
            Fault::Guard(c, "Start", [c] { c->Start(); });
        }
    }
    for (Component* c : batch) {
        if (c->started_ && c->isActiveAndEnabled()) {
            Fault::Guard(c, "Update", [c] { c->Update(); });
        }
    }

    // Sequences and tweens run before the renderer, so it draws the values they set in this frame.
    SequenceRunner::Tick(SequenceRunner::Phase::Update);
    Tween::Step(Time::deltaTime());
    if (s.renderer) {
        s.renderer();
    }
    SequenceRunner::Tick(SequenceRunner::Phase::EndOfFrame);
    Input::EndFrame();
    GameObject::DestroyDue();

    // Lowered first, so code run by the two calls below sees InFrame as false.
    s.in_frame = false;
    GameObject::FlushDestroyed();
    SceneManager::ApplyPending();
}

// Depth first, an object's own components before its children's. Only children are tested for
// being active, so the caller must test the object it passes.
void Collect(GameObject& o, std::vector<Component*>& out) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.GetComponentAt(i);
        if (c != o.rectTransform() && c->enabled() && !c->destroyed()) {
            out.push_back(c);
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        GameObject* child = o.GetChild(i);
        if (child->activeSelf()) {
            Collect(*child, out);
        }
    }
}

void Loop::Reset() {
    SequenceRunner::Reset();
    Tween::Reset();
    SceneManager::Reset();
    Input::Reset();
    Time::Reset();
    Screen::Reset();
    GameObject::FlushDestroyed();
}

} // namespace engine
