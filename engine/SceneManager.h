#pragma once

// Scenes by name.
//
// Contract:
// - A scene is a builder registered under its name; loading it makes a root
//   "Canvas" and runs the builder with it inside one build (components get
//   Awake when it is done).
// - The canvas has the screen's aspect (CanvasScaler.h): 1280 x 720 on a
//   16:9 screen, wider or taller on others. It follows the screen whenever
//   the screen changes (Screen::Set), so layouts anchored to its edges move
//   with it.
// - LoadScene destroys every object of the active scene and builds the new
//   one. Called during a frame (from an update, a sequence, a tween or a
//   button), the change happens at the end of that frame, so the code that
//   asked finishes first; a second call in the same frame replaces the first.
//   Outside a frame it happens at once.
// - Objects moved into the persistent set with DontDestroyOnLoad survive
//   scene changes, like the process-wide singletons of plain C++.
// - Before any scene is loaded, the active scene is an empty one named ""
//   with its own canvas, so code and tests can always build under "Canvas".

#include "engine/Event.h"
#include "engine/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;

class SceneManager {
public:
    using Builder = std::function<void(GameObject& canvas)>;

    // The canvas every scene is designed for; the real one is CanvasSize().
    static constexpr float kCanvasWidth = 1280;
    static constexpr float kCanvasHeight = 720;

    // The size of the root "Canvas" for the screen as it is now.
    static Vec2 CanvasSize();
    // Sizes the active scene's canvas for the screen (Screen::Set calls it).
    static void FitCanvas();
    // Raised with the new size when the active canvas changes size.
    static Event<Vec2>& canvasResized();

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    // Every registered scene, sorted.
    static std::vector<std::string> Names();

    // False (and a log line) for a scene nobody registered; the active scene stays.
    static bool LoadScene(const std::string& name);
    // The scene a LoadScene during this frame will switch to, or "".
    static const std::string& PendingScene();

    static Scene& Active();
    static Scene& Persistent();
    // Moves obj into the persistent set as a root (a child leaves its parent).
    static void DontDestroyOnLoad(GameObject* obj);

    // Raised after a scene has been built, with its name.
    static Event<const std::string&>& sceneLoaded();

    // Destroys the active scene and the persistent set and starts over with the
    // empty scene ""; registrations stay. Used between tests and at shutdown.
    static void Reset();

    // The frame loop applies a pending change at the end of each frame.
    static void ApplyPending();
};

} // namespace engine
