/*
 * Gives windows their common mechanics: creation from a template under the canvas, placement, show
 * and hide animations, and child lookup. Scale_In and Scale_Out both start by cancelling the
 * border's tweens, so the latest call decides its scale. A window scaled out stays active until
 * the tween completes, and OnComplete_Hiden then deactivates it.
 */
#include "shell/TWindow.h"

#include "engine/Graphic.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Resources.h"

engine::GameObject* TWindow_Base::Canvas() {
    return THelper::Get_GameObject("Canvas");
}

engine::GameObject* TWindow_Base::Make_From_Template(const std::string& template_path,
                                                     const std::string& name) {
    engine::GameObject* canvas = Canvas();
    engine::GameObject* made = engine::Resources::Instantiate(template_path, canvas);
    if (!made)
        throw engine::MissingObjectError(template_path + "(game object) is null !!!");
    made->rectTransform()->localScale = engine::Vec3::One();
    made->SetName(name);
    return made;
}

void TWindow_Base::OnComplete_Hiden() {
    gameObject()->SetActive(false);
}

// The base ignores the tween argument and hides at once; a window that animates its exit overrides
// this.
void TWindow_Base::Hide(bool) {
    gameObject()->SetActive(false);
}

// Only the top edge moves in: with top = 100 the window ends 100 units below its parent's top and
// meets the other three edges.
void TWindow_Base::Stretch(float top) {
    gameObject()->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, -top});
}

void TWindow_Base::Stretch_Below_Banner() {
    Stretch(static_cast<float>(THelper::AD_Height()));
}

void TWindow_Base::Bring_To_Front() {
    gameObject()->SetAsLastSibling();
}

void TWindow_Base::Scale_In(engine::GameObject* border, float seconds, engine::Ease ease) {
    engine::RectTransform* rect = border->rectTransform();
    engine::Tween::CancelAll(border);
    rect->localScale = {0, 0, 0};
    engine::Tween::Scale(rect, engine::Vec3::One(), seconds).SetEase(ease);
}

void TWindow_Base::Scale_Out(engine::GameObject* border, float seconds, engine::Ease ease) {
    engine::Tween::CancelAll(border);
    // The tween may finish after the window is destroyed, so its callback checks a weak reference
    // first.
    engine::Weak<TWindow_Base> self(this);
    engine::Tween::Scale(border->rectTransform(), {0, 0, 0}, seconds).SetEase(ease).OnComplete([self] {
        if (auto* window = self.get())
            window->OnComplete_Hiden();
    });
}

void TWindow_Base::Play_Show_Sound(const engine::AudioClipPtr& clip) {
    THelper::PlaySound(clip);
}

// Alpha is set, not multiplied: after a fade to 1, a graphic made with alpha 0.3 is fully opaque.
void TWindow_Base::Set_Alpha(engine::GameObject& object, float alpha) {
    object.Visit([alpha](engine::GameObject& o) {
        for (auto* graphic : o.GetComponents<engine::Graphic>())
            graphic->color.a = alpha;
    });
}

void TWindow_Base::Fade_In_Children(engine::GameObject* panel, float seconds, engine::Ease ease) {
    engine::Tween::CancelAll(panel);
    Set_Alpha(*panel, 0);
    engine::Weak<engine::GameObject> weak(panel);
    engine::Tween::Value(panel, 0, 1, seconds).SetEase(ease).OnUpdate([weak](float v) {
        engine::GameObject* owner = weak.get();
        // Only the children's graphics are raised, not the panel's own. The children are read
        // afresh at each update, so one added during the fade joins in.
        for (std::size_t i = 0; owner && i < owner->childCount(); ++i)
            Set_Alpha(*owner->GetChild(i), v);
    });
}

void TWindow_Base::Relayout_Button_Group() {
    engine::GameObject* row = THelper::GetChild_GameObject(gameObject(), Names::Button_Group, false);
    if (!row)
        return;
    if (auto* layout = row->GetComponent<engine::HorizontalLayoutGroup>()) {
        // Switching the layout off and on makes it arrange the row again; a window without a
        // button row has already returned.
        layout->SetEnabled(false);
        layout->SetEnabled(true);
    }
}

engine::GameObject* TWindow_Base::Child(std::string_view name) {
    return THelper::GetChild_GameObject(gameObject(), name, true);
}
