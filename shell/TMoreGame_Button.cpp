/*
 * Runs a reminder button that slides down into the canvas and, once clicked, stays away until a
 * stored time has passed.
 */
#include "shell/TMoreGame_Button.h"

#include "engine/Debug.h"
#include "session/TClient.h"

TMoreGame_Button::TMoreGame_Button() {
    // The same point as in Build, so the slide starts where the button was placed; change both
    // together.
    FFrom_Position = {-148, 146};
    FTo_Position = {-148, -146};
}

TMoreGame_Button* TMoreGame_Button::Build(engine::GameObject& canvas) {
    return Build_Button(canvas, kLookup_Name, "UI/Icon/MoreGame", {-148, 146})
        ->AddComponent<TMoreGame_Button>();
}

void TMoreGame_Button::Awake() {
    TWindow::Awake();
    Look_Up();
    Click_AudioClip = engine::Resources::LoadAudioClip("Sound/Click");
    engine::Weak<TMoreGame_Button> self(this);
    Self_Button->onClick.AddListener([self] {
        if (auto* b = self.get())
            b->OnClick();
    });
}

void TMoreGame_Button::Show() {
    if (gameObject()->activeSelf() || THelper::UnixTimeNow() < TClient::Instance().MoreGame_Time())
        return;
    Slide_In();
}

void TMoreGame_Button::OnClick() {
    TClient& client = TClient::Instance();
    // 86400 s is one day: after a click at 1,700,000,000, Show does nothing before 1,700,086,400.
    client.MoreGame_Time(THelper::UnixTimeNow() + 86400);
    engine::Debug::Log("MoreGame_Time:" + std::to_string(client.MoreGame_Time()));
    Open_Page(kUrl_Setting, kDefault_Url);
    THelper::PlaySound(Click_AudioClip);
    Hide(false);
}
