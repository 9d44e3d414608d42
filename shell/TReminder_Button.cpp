/*
 * Builds a hidden round button, then on request moves it from a start above the canvas's top edge
 * to its resting place. Look_Up must run before Slide_In, which uses the rect and sound it caches.
 */
#include "shell/TReminder_Button.h"

#include "engine/Image.h"
#include "engine/Platform.h"
#include "session/TClient_Config.h"
#include "shell/UiKit.h"

using engine::GameObject;

GameObject* TReminder_Button::Build_Button(GameObject& canvas, const char* name, const char* sprite,
                                           engine::Vec2 from) {
    auto* image = UiKit::Picture(canvas, name, from, {120, 120}, sprite, {0.85f, 0.62f, 0.20f, 1});
    GameObject* object = image->gameObject();
    // Placed against the top edge, as the positions are measured from it.
    object->rectTransform()->anchorMin = object->rectTransform()->anchorMax = {0.5f, 1};
    object->AddComponent<engine::Button>();
    object->SetActive(false);
    return object;
}

void TReminder_Button::Look_Up() {
    Self_RectTransform = gameObject()->rectTransform();
    Self_Button = GetComponent<engine::Button>();
    if (!Self_Button)
        throw engine::MissingObjectError(gameObject()->name() + " Child Self_Button is null !!!");
    Show_AudioClip = engine::Resources::LoadAudioClip("Sound/TileShow");
}

void TReminder_Button::Slide_In() {
    Bring_To_Front();
    Self_RectTransform->anchoredPosition = FFrom_Position;
    Self_RectTransform->localScale = engine::Vec3::One();
    Play_Show_Sound(Show_AudioClip);
    // Copies go into the tween's callbacks, so they need no access to the window. With y going
    // from 146 to -146, v = 0.5 gives 0; the elastic ease passes 1 on the way, and v = 1.1 gives
    // -175.2 before it settles.
    const engine::Vec2 from = FFrom_Position;
    const engine::Vec2 to = FTo_Position;
    engine::RectTransform* rect = Self_RectTransform;
    engine::Tween::Value(gameObject(), 0, 1, 0.5f)
        .SetEase(engine::Ease::ElasticOut)
        .OnUpdate([rect, from, to](float v) { rect->anchoredPosition = from + (to - from) * v; })
        .OnComplete([rect, to] { rect->anchoredPosition = to; });
    gameObject()->SetActive(true);
}

void TReminder_Button::Open_Page(const char* setting, const char* fallback) {
    const auto& settings = TClient_Config::Current().File_Settings;
    const auto url = settings.find(setting);
    // The fallback serves only when the setting is absent; one that is present is opened as it
    // stands.
    engine::Platform::OpenURL(url != settings.end() ? url->second : fallback);
}
