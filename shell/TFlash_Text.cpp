/*
 * Shows a text that blinks during a countdown, and can lay a red notice over it for three seconds.
 * Show saves its text, and Show_Info leaves that copy alone, so Update can put it back when the
 * notice ends. FAlways_Display decides whether the end of the countdown restores the saved text or
 * hides the object.
 */
#include "shell/TFlash_Text.h"

#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <cmath>

void TFlash_Text::Awake() {
    Self_Text = GetComponent<engine::Text>();
    if (!Self_Text)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
    // Kept because blinking, notices and Fall_Out all change the label's colour; Show and the end
    // of a countdown restore it from here.
    FSave_Color = Self_Text->color;
}

void TFlash_Text::Start() {
    // It starts hidden, unless it was shown before its first frame: a text
    // that starts inactive runs Start only when Show activates it.
    if (!FShown)
        Hiden();
}

void TFlash_Text::Show(const std::string& text, float t, bool always_display) {
    FShown = true;
    FFlash_Text_Time = t;
    FAlways_Display = always_display;
    FDisplay_Info = false;
    FSave_String = text;
    FText_Alpha = FSave_Color.a;
    Self_Text->text = text;
    Self_Text->color = FSave_Color;
    gameObject()->SetActive(true);
}

void TFlash_Text::Show_Info(const std::string& text) {
    FShown = true;
    // Must be read before SetActive below: over a visible text the notice gives way to the saved
    // text, otherwise the object hides again.
    FAlways_Display = gameObject()->activeInHierarchy();
    FText_Alpha = 1;
    FFlash_Text_Time = 3;
    Self_Text->text = text;
    Self_Text->color = engine::Color::Red();
    FDisplay_Info = true;
    gameObject()->SetActive(true);
}

void TFlash_Text::Hiden() {
    gameObject()->SetActive(false);
}

void TFlash_Text::Fall_Out() {
    // The tween may outlive this component, so it reaches it through a weak reference.
    engine::Weak<TFlash_Text> self(this);
    engine::Tween::Value(gameObject(), 1, 0, 0.24f).SetEase(engine::Ease::Linear).OnUpdate([self](float v) {
        if (auto* me = self.get())
            me->Self_Text->color.a = me->FText_Alpha * v;
    });
}

void TFlash_Text::Update() {
    // A time of zero or less means no countdown: the text neither blinks nor hides by itself.
    if (FFlash_Text_Time <= 0)
        return;
    FFlash_Text_Time -= engine::Time::deltaTime();
    if (FFlash_Text_Time <= 0) {
        FFlash_Text_Time = 0;
        FDisplay_Info = false;
        if (!FAlways_Display) {
            Hiden();
            return;
        }
        Self_Text->text = FSave_String;
        // The countdown ends in a dark phase with alpha 0, so without this the restored text would
        // stay invisible.
        Self_Text->color = FSave_Color;
        return;
    }
    const int tenth = static_cast<int>(std::floor(FFlash_Text_Time * 10));
    // Each half second counts down through 0.3 s lit and 0.2 s dark: 2.75 s left gives tenth 27,
    // remainder 2, lit; 2.125 s gives 21, remainder 1, dark.
    Self_Text->color.a = tenth % 5 >= 2 ? FText_Alpha : 0.0f;
}
