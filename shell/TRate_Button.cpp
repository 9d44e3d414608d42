/*
 * Lets the rating reminder drop in once its time has come, and on a click opens the rating page
 * and hides the button.
 */
#include "shell/TRate_Button.h"

#include "session/TClient.h"

TRate_Button::TRate_Button() {
    FFrom_Position = {164, 146};
    FTo_Position = {164, -146};
}

TRate_Button* TRate_Button::Build(engine::GameObject& canvas) {
    return Build_Button(canvas, kLookup_Name, "UI/Icon/Rate", {164, 146})->AddComponent<TRate_Button>();
}

void TRate_Button::Awake() {
    TWindow::Awake();
    Look_Up();
    engine::Weak<TRate_Button> self(this);
    Self_Button->onClick.AddListener([self] {
        if (auto* b = self.get())
            b->OnClick();
    });
}

void TRate_Button::Show() {
    const std::int64_t rate_time = TClient::Instance().Rate_Time();
    // Rate_Time is compared as Unix time: one still 60 seconds ahead keeps the button away, one
    // equal to now lets it in. A button already showing does not drop again.
    if (rate_time == -1 || gameObject()->activeSelf() || THelper::UnixTimeNow() < rate_time)
        return;
    Slide_In();
}

void TRate_Button::OnClick() {
    Open_Page(kUrl_Setting, kDefault_Url);
    Hide(false);
}
