#pragma once

namespace engine {
class GameObject;
}

// The window templates of the shell, registered as prefabs under
// "Windows/<class>": every named control the code looks up, dressed in the
// UI kit's art (a plain colour stands in for a picture that is missing).
// The two parts that live in the scenes instead of a template are made here
// too, for the scenes that place them.
class TShell_Templates {
public:
    // Registers every template; calling it again changes nothing.
    static void Register();

    // A small spinner "Busy_Image" of `size` units under `parent`: its twelve
    // spokes "Loading_Image0" .. "Loading_Image11" and its TBusy_Image.
    static engine::GameObject* Add_Busy_Image(engine::GameObject& parent, float size);
    // The strip "TAD_Image" that covers the banner's band, under the canvas.
    static engine::GameObject* Add_AD_Image(engine::GameObject& canvas);
};
