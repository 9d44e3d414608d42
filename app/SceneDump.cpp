/*
 * Turns a tree of game objects into JSON by walking it depth first. Write_Object writes one object
 * and hands its children to Write_Active, which calls Write_Object again for the active ones, so
 * the two recurse until a branch has no active child left. Of starts that walk at a given object
 * and Of_Scene at the scene's roots. Text_Of and Sprite_Of read one object without walking, so
 * script checks can use them alone.
 */
#include "app/SceneDump.h"

#include "engine/Fault.h"
#include "engine/FrameNotes.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "engine/Text.h"
#include "net/Record.h"

namespace app {

namespace {

using engine::GameObject;

// Looks at every component, because a control that is not interactable does not rule out another
// one on the same object.
bool Interactable(const GameObject& o) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        if (auto* s = GameObject::ComponentAs<engine::Selectable>(o.GetComponentAt(i));
            s && s->IsInteractable()) {
            return true;
        }
    }
    return false;
}

// The key is written even without a value, so each object has the same set of keys. The choice
// between String and Number is made at compile time, since one call could not take both kinds of
// value.
template <class T> void Write_Or_Null(net::JsonWriter& out, const char* key, const std::optional<T>& value) {
    out.Key(key);
    if (!value) {
        out.Null();
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.String(*value);
    } else {
        out.Number(*value);
    }
}

void Write_Rect(net::JsonWriter& out, const engine::Rect& r) {
    out.Key("rect");
    out.Begin_Object();
    const std::pair<const char*, float> sides[] = {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}};
    for (const auto& [key, value] : sides) {
        out.Key(key);
        out.Number(value);
    }
    out.End_Object();
}

void Write_Object(net::JsonWriter& out, GameObject& o);

// The array of the objects that are active themselves, in order.
template <class Nth> void Write_Active(net::JsonWriter& out, std::size_t count, Nth nth) {
    out.Begin_Array();
    for (std::size_t i = 0; i < count; ++i) {
        // Tests the object's own flag, not the hierarchy's: when Of is given an object under an
        // inactive parent, its children are still listed, with "active" false.
        if (GameObject* o = nth(i); o->activeSelf()) {
            Write_Object(out, *o);
        }
    }
    out.End_Array();
}

void Write_Object(net::JsonWriter& out, GameObject& o) {
    out.Begin_Object();
    out.Key("name");
    out.String(o.name());
    out.Key("path");
    out.String(engine::Fault::PathOf(&o));
    out.Key("active");
    out.Bool(o.activeInHierarchy());
    out.Key("interactable");
    out.Bool(Interactable(o));
    Write_Rect(out, o.rectTransform()->CanvasRect());
    Write_Or_Null(out, "text", SceneDump::Text_Of(o));
    Write_Or_Null(out, "sprite", SceneDump::Sprite_Of(o));
    const auto* graphic = o.GetComponent<engine::Graphic>();
    Write_Or_Null(out, "alpha", graphic ? std::optional<float>(graphic->color.a) : std::nullopt);
    out.Key("children");
    Write_Active(out, o.childCount(), [&o](std::size_t i) { return o.GetChild(i); });
    out.End_Object();
}

} // namespace

// For a file UI/Dialog.png under the assets folder the result is "UI/Dialog": the folder part
// joined to the file name without its extension.
std::optional<std::string> SceneDump::Sprite_Of(const GameObject& o) {
    const auto* image = o.GetComponent<engine::Image>();
    if (!image || !image->sprite) {
        return std::nullopt;
    }
    const std::filesystem::path& file = image->sprite->file();
    const std::filesystem::path& assets = engine::Resources::AssetsFolder();
    if (!file.empty() && !assets.empty()) {
        const std::filesystem::path relative = file.lexically_relative(assets);
        // The comparison works on the path text alone. An empty result or a leading ".." means the
        // file lies outside the assets folder, so the sprite's name is used instead.
        if (!relative.empty() && *relative.begin() != "..") {
            return relative.parent_path().empty()
                       ? relative.stem().string()
                       : (relative.parent_path() / relative.stem()).generic_string();
        }
    }
    return image->sprite->name();
}

std::optional<std::string> SceneDump::Text_Of(const GameObject& o) {
    // A Text wins even when it shows nothing: the result is then an empty string, not none, and a
    // text field on the same object is not asked.
    if (const auto* text = o.GetComponent<engine::Text>()) {
        return text->plainText();
    }
    if (const auto* field = o.GetComponent<engine::InputField>()) {
        return field->text();
    }
    return std::nullopt;
}

std::string SceneDump::Of(GameObject& object) {
    engine::FrameNotes::Add("scene dump");
    std::string json;
    {
        net::JsonWriter out(json);
        Write_Object(out, object);
    }
    return json;
}

std::string SceneDump::Of_Scene() {
    engine::FrameNotes::Add("scene dump");
    const engine::Scene& scene = engine::SceneManager::Active();
    std::string json;
    {
        net::JsonWriter out(json);
        out.Begin_Object();
        out.Key("scene");
        out.String(scene.name());
        out.Key("roots");
        Write_Active(out, scene.rootCount(), [&scene](std::size_t i) { return scene.GetRoot(i); });
        out.End_Object();
    }
    return json;
}

} // namespace app
