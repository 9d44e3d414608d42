#include "voice/TVoice_Button.h"

#include "engine/EventTrigger.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"
#include "voice/TVoice_Upload.h"
#include "voice/TVoice_Window.h"

#include <cmath>

TVoice_Button* TVoice_Button::Add(engine::GameObject& parent, const std::string& name, engine::Vec2 position,
                                  Hint_Place hint) {
    auto* image = UiKit::Picture(parent, name, position, {96, 96}, "UI/Voice/TalkButton", UiKit::kGold);
    engine::GameObject& obj = *image->gameObject();
    obj.AddComponent<engine::Button>()->targetGraphic = image;
    obj.AddComponent<engine::EventTrigger>();
    auto* busy =
        UiKit::Picture(obj, Names::Voice_Busy_Image, {0, 0}, {96, 96}, "UI/Voice/Busy", {0, 0, 0, 0.5f});
    busy->type = engine::Image::Type::Filled;
    busy->raycastTarget = false;
    // The bubble's art says "hold to talk". Beside the button it lies a little low, so that it keeps
    // within the button's bottom half and below what stands left of the button's top.
    const bool beside = hint == Hint_Place::Beside;
    UiKit::Picture(obj, Names::Chat_Info_Image, beside ? engine::Vec2{-160, -30} : engine::Vec2{-82, 82},
                   {220, 64}, beside ? "UI/Voice/ChatInfoBeside" : "UI/Voice/ChatInfo",
                   UiKit::kFrame_Stand_In)
        ->raycastTarget = false;
    return obj.AddComponent<TVoice_Button>();
}

void TVoice_Button::Awake() {
    Self_Button = gameObject()->GetComponent<engine::Button>();
    Voice_Busy_Image =
        THelper::GetChild_Component<engine::Image>(gameObject(), Names::Voice_Busy_Image, true);
    Chat_Info_Image = THelper::GetChild_Component<engine::Image>(gameObject(), Names::Chat_Info_Image, true);
    auto* trigger = gameObject()->GetComponent<engine::EventTrigger>();
    if (!trigger)
        trigger = gameObject()->AddComponent<engine::EventTrigger>();
    engine::Weak<TVoice_Button> self(this);
    trigger->onPointerDown.AddListener([self](const engine::PointerEvent&) {
        if (auto* button = self.get())
            button->Talk_Button_Dn();
    });
    trigger->onPointerUp.AddListener([self](const engine::PointerEvent&) {
        if (auto* button = self.get())
            button->OnTalk_Button_Up();
    });
    Voice_Busy_Image->gameObject()->SetActive(false);
    if (engine::PlayerPrefs::GetInt(kHint_Preference, 0) == -1) {
        FHiden_Chat_Info_Flag = true;
        Chat_Info_Image->gameObject()->SetActive(false);
    } else {
        FDisplay_Chat_Info_Time = kHint_Seconds;
    }
}

void TVoice_Button::Talk_Button_Dn() {
    if (!Self_Button->interactable)
        return;
    if (engine::PlayerPrefs::GetInt(kHint_Preference, 0) != -1) {
        engine::PlayerPrefs::SetInt(kHint_Preference, -1);
        engine::PlayerPrefs::Save();
    }
    End_Hint();
    FPressed = true;
    TVoice_Window::Instance()->Show();
}

void TVoice_Button::OnTalk_Button_Up() {
    // A release that did not start on this button (or while an upload runs)
    // must not send the previous recording again.
    if (!Self_Button->interactable || !FPressed)
        return;
    FPressed = false;
    TVoice_Window::Instance()->Hide(false);
    Self_Button->interactable = false;
    StartCoroutine(Upload_Wave());
}

engine::Sequence TVoice_Button::Upload_Wave() {
    FUploading = true;
    FUpload_Time = 0;
    TVoice_Upload::TResult result;
    co_await TVoice_Upload::Upload_Wave(TVoice_Window::Instance()->Recorded_Clip(), result);
    FUploading = false;
    Self_Button->interactable = true;
    Voice_Busy_Image->gameObject()->SetActive(false);
}

// Hidden with its scene or its panel: the upload is dropped with its sequence.
void TVoice_Button::OnDisable() {
    FPressed = false;
    if (FUploading) {
        FUploading = false;
        Self_Button->interactable = true;
        Voice_Busy_Image->gameObject()->SetActive(false);
    }
}

void TVoice_Button::Update() {
    Update_Busy();
    Update_Hint();
}

// The busy image fills from empty to full once a second while the upload runs.
void TVoice_Button::Update_Busy() {
    engine::GameObject* busy = Voice_Busy_Image->gameObject();
    if (!FUploading) {
        if (busy->activeSelf())
            busy->SetActive(false);
        return;
    }
    busy->SetActive(true);
    Voice_Busy_Image->SetFillAmount(FUpload_Time);
    FUpload_Time += engine::Time::deltaTime();
    if (FUpload_Time > 1)
        FUpload_Time -= 1;
}

// Blinking for its first 5 s, steady after, fading out over its last 0.5 s.
void TVoice_Button::Update_Hint() {
    if (FHiden_Chat_Info_Flag || FDisplay_Chat_Info_Time < 0)
        return;
    FDisplay_Chat_Info_Time -= engine::Time::deltaTime();
    if (FDisplay_Chat_Info_Time <= 0) {
        FDisplay_Chat_Info_Time = 0;
        End_Hint();
        return;
    }
    const float t = FDisplay_Chat_Info_Time;
    const bool visible = t <= 5 || static_cast<int>(std::floor(t * 10)) % 5 > 1;
    Chat_Info_Image->gameObject()->SetActive(visible);
    Chat_Info_Image->color = t < 0.5f ? engine::Color(1, 1, 1, 2 * t) : engine::Color::White();
}

void TVoice_Button::End_Hint() {
    FHiden_Chat_Info_Flag = true;
    FDisplay_Chat_Info_Time = 0;
    Chat_Info_Image->gameObject()->SetActive(false);
}
