#pragma once

#include "engine/Math.h"
#include "engine/Text.h"

#include <string_view>

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class ListView;
class Slider;
class Toggle;
} // namespace engine

// The builders every template and scene makes its controls with. Each one
// takes the parent first, then the new object's name, its place (anchored
// position) and size, then what is its own; it returns the control. A picture
// that is missing from the assets shows as a plain panel of its stand-in
// colour, so a template still shows every control.
class UiKit {
public:
    // Dark ink for texts on the cream frames and on the light buttons.
    static constexpr engine::Color kInk{0.36f, 0.20f, 0.09f, 1};
    // Near-black ink for labels on the bright buttons (orange, green, grey).
    static constexpr engine::Color kButton_Ink{0.16f, 0.08f, 0.02f, 1};
    // Light text on the dark buttons (blue, red) and on the table's felt.
    static constexpr engine::Color kLight = engine::Color::White();
    // The gold of chip counts and headings on dark ground.
    static constexpr engine::Color kGold{1.0f, 0.84f, 0.37f, 1};
    // The canvas the scenes are laid out for.
    static constexpr engine::Vec2 kReference{1280, 720};
    // Stand-in of a frame or panel picture.
    static constexpr engine::Color kFrame_Stand_In{0.16f, 0.12f, 0.10f, 0.95f};

    // A button's picture and the colour its label needs on it to be read.
    struct Button_Look {
        const char* sprite;
        engine::Color label;
        engine::Color stand_in;
    };
    static constexpr Button_Look kOrange{"UI/Button_Orange", kButton_Ink, {0.85f, 0.62f, 0.20f, 1}};
    static constexpr Button_Look kGreen{"UI/Button_Green", kButton_Ink, {0.27f, 0.67f, 0.31f, 1}};
    static constexpr Button_Look kGray{"UI/Button_Gray", kButton_Ink, {0.61f, 0.61f, 0.61f, 1}};
    static constexpr Button_Look kBlue{"UI/Button_Blue", kLight, {0.24f, 0.47f, 0.80f, 1}};
    static constexpr Button_Look kRed{"UI/Button_Red", kLight, {0.80f, 0.25f, 0.22f, 1}};

    // An empty object at `position` of `size`.
    static engine::GameObject* Node(engine::GameObject& parent, std::string_view name,
                                    engine::Vec2 position = {}, engine::Vec2 size = {});
    // Anchors the object to its parent's whole rectangle.
    static void Stretch(engine::GameObject& object);
    // Anchors the object to a point of its parent, a corner ({1, 1} the top
    // right) or the middle of an edge ({0, 0.5f} the left), keeping the place
    // it has on a parent of the `reference` size: its position, given from the
    // parent's middle, becomes an offset from that point. On a canvas of
    // another shape it then follows that edge or corner.
    static void Pin(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 reference = kReference);
    // A background picture that covers its parent without distortion: as wide
    // or as high as the parent, centred, the rest cut at two sides.
    static engine::Image* Cover(engine::GameObject& parent, std::string_view name, std::string_view sprite,
                                engine::Color stand_in);

    // The sprite at `sprite`, drawn untinted; `stand_in` while it is missing.
    static engine::Image* Picture(engine::GameObject& parent, std::string_view name, engine::Vec2 position,
                                  engine::Vec2 size, std::string_view sprite,
                                  engine::Color stand_in = engine::Color::White());
    // The object's own image: the sprite untinted, or `stand_in` while it is missing.
    static engine::Image* Dress(engine::GameObject& object, std::string_view sprite, engine::Color stand_in);
    // The object's own full-rectangle image tinted `color` (a window's
    // backdrop: the picture is white and the colour is all that shows).
    static engine::Image* Backdrop(engine::GameObject& object, std::string_view sprite, engine::Color color);

    // A text that lets the pointer through to what lies under it.
    static engine::Text* Label(engine::GameObject& parent, std::string_view name, engine::Vec2 position,
                               engine::Vec2 size, int font_size, engine::Color color,
                               engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                               std::string_view text = {});

    // A button of that look with its label "<label_name>" over the whole button.
    static engine::Button* Push_Button(engine::GameObject& parent, std::string_view name,
                                       engine::Vec2 position, engine::Vec2 size, const Button_Look& look,
                                       std::string_view label_name, std::string_view text = {},
                                       int font_size = 28);
    // The row "Button_Group" whose buttons stay centred when one is hidden.
    static engine::GameObject* Button_Row(engine::GameObject& parent, engine::Vec2 position,
                                          engine::Vec2 size, float spacing = 40);

    // A one-line text entry on the field picture; its text child is "<name>_Text".
    static engine::InputField* Input_Field(engine::GameObject& parent, std::string_view name,
                                           engine::Vec2 position, engine::Vec2 size, int font_size,
                                           engine::Color color = kInk);
    // A bar with its filled part and its knob at the value.
    static engine::Slider* Slider_Bar(engine::GameObject& parent, std::string_view name,
                                      engine::Vec2 position, engine::Vec2 size);
    // An on/off switch whose "On_Image" mark shows while it is on.
    static engine::Toggle* Switch(engine::GameObject& parent, std::string_view name, engine::Vec2 position,
                                  engine::Vec2 size);
    // A recycling list with its "Content" child, clipped to its rectangle.
    static engine::ListView* List(engine::GameObject& parent, std::string_view name, engine::Vec2 position,
                                  engine::Vec2 size);
};
