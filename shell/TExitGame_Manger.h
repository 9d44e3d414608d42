#pragma once

#include "engine/Component.h"

// The controller of the scene "ExitGame": the app quits when it starts.
class TExitGame_Manger : public engine::Component {
public:
    static constexpr const char* kScene = "ExitGame";
    // Registers the scene.
    static void Register();

protected:
    void Start() override;
};
