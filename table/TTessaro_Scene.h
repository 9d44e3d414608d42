#pragma once

namespace engine {
class GameObject;
}

// The scene "Tessaro": the table, built in code under "Canvas".
class TTessaro_Scene {
public:
    static constexpr const char* kScene = "Tessaro";
    // Hold to talk: the message goes to every seat.
    static constexpr const char* kTalk_Button = "TVoice_Button";

    // Registers the scene and the templates of its windows.
    static void Register();
    // The seat panels, the round title, the dice cup and the thrown-emote layer.
    static void Build_People(engine::GameObject& canvas);
    static void Register_People();
    static void Build(engine::GameObject& canvas);
};
