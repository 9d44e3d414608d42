#pragma once

#include "engine/AudioClip.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "shell/THelper.h"

#include <functional>
#include <string>
#include <string_view>

// The parts of the window framework that do not depend on the window class.
class TWindow_Base : public engine::Component {
public:
    // The scene's "Canvas"; a MissingObjectError "Canvas(game object) is null !!!" when there is none.
    static engine::GameObject* Canvas();
    // Makes a copy of the template under "Canvas" at scale 1, named `name`.
    static engine::GameObject* Make_From_Template(const std::string& template_path, const std::string& name);

    // The end of an animated hide: deactivates the window.
    void OnComplete_Hiden();
    // Invisible at once, or animated when the window has an animated hide.
    virtual void Hide(bool tween);

    // Children every framed window shares.
    struct Names {
        static constexpr const char* Border_Object = "Border_Object";
        static constexpr const char* Button_Group = "Button_Group";
    };

protected:
    // Stretches the window over the whole canvas, less `top` units at the top.
    void Stretch(float top);
    // Stretches it below the banner strip.
    void Stretch_Below_Banner();
    void Bring_To_Front();
    // Scales `border` from 0 to 1 over `seconds`.
    void Scale_In(engine::GameObject* border, float seconds, engine::Ease ease);
    // Scales `border` to 0 over `seconds`, then OnComplete_Hiden.
    void Scale_Out(engine::GameObject* border, float seconds, engine::Ease ease);
    void Play_Show_Sound(const engine::AudioClipPtr& clip);
    // Clears every text and image of `panel` and below, then brings the
    // alpha of everything below `panel` (not its own) from 0 to 1 over `seconds`.
    void Fade_In_Children(engine::GameObject* panel, float seconds, engine::Ease ease);
    // Sets the alpha of every text and image of `object` and below (colours stay).
    static void Set_Alpha(engine::GameObject& object, float alpha);
    void Relayout_Button_Group();

    // Named controls of the window; a missing one is a fault of the template.
    engine::GameObject* Child(std::string_view name);
    template <class T> T* Child_Component(std::string_view name) {
        return THelper::GetChild_Component<T>(gameObject(), name, true);
    }
};

// One window of the framework: a singleton component under "Canvas", found by
// its lookup name or made from its template. T names its lookup name and
// template as
//     static constexpr const char* kLookup_Name = "Message_Window";
//     static constexpr const char* kTemplate = "Windows/TMessage_Window";  // nullptr: none
//     static constexpr const char* kClass_Name = "TMessage_Window";
// and may override Hide. A window with a template builds it beside its class,
//     static void Build_Template(engine::GameObject& root);
// from the UI kit (shell/UiKit.h), naming its children by the constants of its
// nested `Names`, which its Awake looks them up by as well. Base is the
// framework class T builds on (TWindow_Base, or a family such as TDialog_Window).
template <class T, class Base = TWindow_Base> class TWindow : public Base {
public:
    // The window, found or made; null only for a window without a template
    // that is missing from the scene.
    static T* Instance() {
        if (T* cached = FInstance.get())
            return cached;
        FInstance = Search(TWindow_Base::Canvas());
        if (!FInstance && T::kTemplate) {
            engine::GameObject* made = TWindow_Base::Make_From_Template(T::kTemplate, T::kClass_Name);
            T* window = made->GetComponent<T>();
            if (!window)
                throw engine::MissingObjectError(std::string(T::kClass_Name) + "(game object) is null !!!");
            FInstance = window;
            window->Hide(false);
        }
        return FInstance.get();
    }

    // The cached window exists and its object is active.
    static bool Is_Active() {
        T* window = FInstance.get();
        return window && window->gameObject()->activeInHierarchy();
    }

    // Hides the window at once when it can be found; never makes one.
    static void Off() {
        if (!FInstance) {
            if (engine::GameObject* canvas = engine::SceneManager::Active().Find("Canvas"))
                FInstance = Search(canvas);
        }
        if (T* window = FInstance.get())
            window->Hide(false);
    }

    // Registers the window's template under its resource path.
    static void Register_Template() { engine::Resources::RegisterPrefab(T::kTemplate, &T::Build_Template); }

protected:
    static inline engine::Weak<T> FInstance;

    void Awake() override { FInstance = static_cast<T*>(this); }
    void OnDestroy() override {
        if (FInstance.get() == static_cast<T*>(this))
            FInstance.reset();
    }

private:
    // The first active object under canvas with the lookup name that carries T.
    static T* Search(engine::GameObject* canvas) {
        T* found = nullptr;
        canvas->Visit(
            [&](engine::GameObject& obj) {
                if (!found && obj.name() == T::kLookup_Name)
                    found = obj.GetComponent<T>();
            },
            true);
        return found;
    }
};
