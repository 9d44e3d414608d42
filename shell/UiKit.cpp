/*
 * Builds UI objects as a node with anchors, position and size, then adds the engine components and
 * child objects that make it a control. The builders are stateless and layered: those that create
 * an object go through Node, the pictures go on through Picture and Dress to Backdrop, which loads
 * the sprite, and the buttons, fields, sliders and switches add their component to such a picture.
 * A sprite that fails to load is handled on the spot by a colour, a default ratio or by leaving
 * out the optional parts.
 */
#include "shell/UiKit.h"

#include "engine/AspectRatioFitter.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/ListView.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Toggle.h"

#include <string>

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

std::string Joined(std::string_view name, std::string_view suffix) {
    // A string_view has no + with another view, so the first is copied into a string and the
    // second appended to it.
    std::string joined(name);
    joined += suffix;
    return joined;
}

} // namespace

GameObject* UiKit::Node(GameObject& parent, std::string_view name, Vec2 position, Vec2 size) {
    GameObject* object = GameObject::Create(std::string(name), &parent);
    object->rectTransform()->anchoredPosition = position;
    object->rectTransform()->sizeDelta = size;
    return object;
}

void UiKit::Stretch(GameObject& object) {
    // Anchors at opposite corners with zero offsets make the rectangle follow the parent's size;
    // this replaces whatever place and size Node gave.
    object.rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
}

void UiKit::Pin(GameObject& object, Vec2 anchor, Vec2 reference) {
    engine::RectTransform* rt = object.rectTransform();
    // The place is first measured from the middle of the reference, then from the new anchor. An
    // object anchored at the middle at {600, 320} and pinned to {1, 1} on 1280 x 720 gets {600,
    // 320} - {640, 360} = {-40, -40}. Only anchorMin is read, so the object must be anchored to a
    // point, not stretched.
    const Vec2 from_middle = rt->anchoredPosition + (rt->anchorMin - Vec2{0.5f, 0.5f}).Scale(reference);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = from_middle - (anchor - Vec2{0.5f, 0.5f}).Scale(reference);
}

engine::Image* UiKit::Cover(GameObject& parent, std::string_view name, std::string_view sprite,
                            Color stand_in) {
    engine::Image* image = Picture(parent, name, {0, 0}, kReference, sprite, stand_in);
    auto* fitter = image->gameObject()->AddComponent<engine::AspectRatioFitter>();
    // The height check keeps the division away from zero; without a usable sprite the ratio is
    // that of the reference canvas, 1280 / 720, about 1.78.
    if (image->sprite && image->sprite->height() > 0)
        fitter->aspectRatio =
            static_cast<float>(image->sprite->width()) / static_cast<float>(image->sprite->height());
    else
        fitter->aspectRatio = kReference.x / kReference.y;
    image->raycastTarget = false;
    return image;
}

engine::Image* UiKit::Picture(GameObject& parent, std::string_view name, Vec2 position, Vec2 size,
                              std::string_view sprite, Color stand_in) {
    return Dress(*Node(parent, name, position, size), sprite, stand_in);
}

engine::Image* UiKit::Dress(GameObject& object, std::string_view sprite, Color stand_in) {
    engine::Image* image = Backdrop(object, sprite, Color::White());
    if (!image->sprite)
        image->color = stand_in;
    return image;
}

engine::Image* UiKit::Backdrop(GameObject& object, std::string_view sprite, Color color) {
    // Adds a new Image on each call and does not look for an existing one, so call it, or Dress,
    // once per object.
    auto* image = object.AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite(std::string(sprite));
    image->color = color;
    return image;
}

engine::Text* UiKit::Label(GameObject& parent, std::string_view name, Vec2 position, Vec2 size, int font_size,
                           Color color, engine::TextAnchor alignment, std::string_view text) {
    auto* label = Node(parent, name, position, size)->AddComponent<engine::Text>();
    label->text = std::string(text);
    label->fontSize = font_size;
    label->color = color;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

engine::Button* UiKit::Push_Button(GameObject& parent, std::string_view name, Vec2 position, Vec2 size,
                                   const Button_Look& look, std::string_view label_name,
                                   std::string_view text, int font_size) {
    auto* face = Picture(parent, name, position, size, look.sprite, look.stand_in);
    auto* button = face->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // The label is a child centred on the face and of the same size. It takes no pointer input
    // itself, so a press on the text still reaches the face.
    Label(*face->gameObject(), label_name, {0, 0}, size, font_size, look.label,
          engine::TextAnchor::MiddleCenter, text);
    return button;
}

GameObject* UiKit::Button_Row(GameObject& parent, Vec2 position, Vec2 size, float spacing) {
    // The same name as TWindow_Base::Names::Button_Group; keep the two equal.
    GameObject* row = Node(parent, "Button_Group", position, size);
    row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = spacing;
    return row;
}

engine::InputField* UiKit::Input_Field(GameObject& parent, std::string_view name, Vec2 position, Vec2 size,
                                       int font_size, Color color) {
    auto* back = Picture(parent, name, position, size, "UI/InputField", {0.98f, 0.95f, 0.87f, 1});
    auto* field = back->gameObject()->AddComponent<engine::InputField>();
    field->targetGraphic = back;
    // The text is centred in the field, so 24 units less width leaves a margin of 12 at either
    // side: a field 300 wide has a text 276 wide.
    const Vec2 inner{size.x - 24, size.y};
    field->textComponent = Label(*back->gameObject(), Joined(name, "_Text"), {0, 0}, inner, font_size, color,
                                 engine::TextAnchor::MiddleLeft);
    return field;
}

engine::Slider* UiKit::Slider_Bar(GameObject& parent, std::string_view name, Vec2 position, Vec2 size) {
    auto* bar = Picture(parent, name, position, size, "UI/Slider_Back", {0.4f, 0.4f, 0.4f, 1});
    auto* slider = bar->gameObject()->AddComponent<engine::Slider>();
    slider->targetGraphic = bar;
    // Without the fill sprite neither a fill nor a handle is made, so fillRect and handleRect stay
    // as the Slider component set them up.
    if (!engine::Resources::LoadSprite("UI/Slider_Fill"))
        return slider; // the renderer draws its own fill and knob over a plain bar
    auto* fill = Picture(*bar->gameObject(), "Fill", {0, 0}, {0, 0}, "UI/Slider_Fill");
    fill->raycastTarget = false;
    slider->fillRect = fill->rectTransform();
    // The handle's height is given less that of the bar: a bar 20 high gives a knob of 48 and a
    // handle size of {48, 28}. Added to the 20 of anchors that span the bar, 28 makes a square of
    // 48 again.
    const float knob = size.y * 2.4f;
    auto* handle = Picture(*bar->gameObject(), "Handle", {0, 0}, {knob, knob - size.y}, "UI/Slider_Handle");
    slider->handleRect = handle->rectTransform();
    // Writes back the value the slider already has, now that the fill and handle are attached,
    // without telling listeners of a change.
    slider->SetValueWithoutNotify(slider->value());
    return slider;
}

engine::Toggle* UiKit::Switch(GameObject& parent, std::string_view name, Vec2 position, Vec2 size) {
    auto* back = Picture(parent, name, position, size, "UI/Toggle_Off");
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();
    toggle->targetGraphic = back;
    // The mark depends on the off picture having loaded; without that picture the toggle gets no
    // graphic here.
    if (back->sprite) {
        auto* mark = Picture(*back->gameObject(), "On_Image", {0, 0}, size, "UI/Toggle_On");
        mark->raycastTarget = false;
        toggle->graphic = mark;
        toggle->SetIsOnWithoutNotify(toggle->isOn());
    }
    return toggle;
}

engine::ListView* UiKit::List(GameObject& parent, std::string_view name, Vec2 position, Vec2 size) {
    GameObject* list = Node(parent, name, position, size);
    // The child is made before the ListView is added, so it is already there when the component
    // starts.
    Node(*list, "Content");
    return list->AddComponent<engine::ListView>();
}
