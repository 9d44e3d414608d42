#pragma once

#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace app {

// What a player could see of the scene, as one line of JSON for a script or
// a program that drives the app: for each object its name, path, whether it
// is active in the hierarchy and interactable (a control the player can use),
// its screen rectangle (canvas units, lower left corner, y up), its text, its
// sprite's resource path and its colour's alpha (null where the object has
// none), and its active children in sibling order.
class SceneDump {
public:
    // The subtree under one object.
    static std::string Of(engine::GameObject& object);
    // Every root of the active scene: {"scene": NAME, "roots": [...]}.
    static std::string Of_Scene();

    // The text an object shows: its Text's visible characters, else its
    // text field's contents; none for an object without either.
    static std::optional<std::string> Text_Of(const engine::GameObject& object);
    // The picture an object shows: a picture of the assets by the path the
    // game loads it with ("UI/Dialog"), any other (a downloaded one) by its
    // name; none for an object without a picture.
    static std::optional<std::string> Sprite_Of(const engine::GameObject& object);
};

} // namespace app
