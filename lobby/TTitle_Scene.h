#pragma once

namespace engine {
class GameObject;
}

// The scene "Title": start-up and the lobby, built in code under "Canvas".
class TTitle_Scene {
public:
    static constexpr const char* kScene = "Title";

    // Registers the scene and the templates its windows make.
    static void Register();
    static void Build(engine::GameObject& canvas);
};
