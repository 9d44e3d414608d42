/*
 * Plays voice messages one at a time on a card that slides in and out. New messages join a queue;
 * Update enters the requested state, and that state's sequence requests the next when it is done:
 * check, slide in, play, slide out, check again. An empty queue at the check hides the card. FData
 * and FWWW_AudioClip carry the current message from one state to the next, so a later arrival does
 * not touch them.
 */
#include "voice/TUser_Chat_Voice_Panel.h"

#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "engine/RetryRequest.h"
#include "engine/Time.h"
#include "profile/TProFile_Image.h"
#include "shell/UiKit.h"

#include <regex>

namespace {

constexpr engine::Vec2 kParked_Position{0, 2048}; // off screen until the first slide

} // namespace

// The children are created under the names by which Awake looks them up, so the two must be
// changed together.
void TUser_Chat_Voice_Panel::Build_Template(engine::GameObject& root) {
    root.rectTransform()->sizeDelta = {480, 140};
    // A dark card: the white speaker and the light texts read on it.
    UiKit::Backdrop(root, "UI/Panel", UiKit::kFrame_Stand_In.WithAlpha(1));
    TProFile_Image::Add(root, Names::ProFile_Image, {-168, 0}, 104);
    UiKit::Label(root, Names::NickName_Text, {20, 26}, {250, 44}, 30, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft);
    UiKit::Label(root, Names::Chip_Text, {20, -26}, {250, 40}, 26, UiKit::kGold,
                 engine::TextAnchor::MiddleLeft);
    UiKit::Picture(root, Names::Speaker_Image, {190, 0}, {64, 64}, "Speaker/0", UiKit::kGold)->raycastTarget =
        false;
    auto* panel = root.AddComponent<TUser_Chat_Voice_Panel>();
    // A picture that cannot be loaded is left out, so the list may be shorter than three or empty;
    // Animate_Speaker allows for both.
    for (const char* frame : {"Speaker/0", "Speaker/1", "Speaker/2"})
        if (auto sprite = engine::Resources::LoadSprite(frame))
            panel->Speaker_List.push_back(sprite);
}

bool TUser_Chat_Voice_Panel::Is_Voice_Url(std::string_view text) {
    static const std::regex whole(R"(https?://[\w-]+(\.[\w-]+)*(:[0-9]{1,5})?(/[\w\-./?%&=]*)?)");
    // The length is tested first, so the expression never runs on longer text. regex_match needs
    // the whole text to fit, so an address inside a sentence is refused.
    return text.size() <= 2048 && std::regex_match(text.begin(), text.end(), whole);
}

void TUser_Chat_Voice_Panel::Awake() {
    TWindow::Awake();
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    NickName_Text = Child_Component<engine::Text>(Names::NickName_Text);
    Chip_Text = Child_Component<engine::Text>(Names::Chip_Text);
    Speaker_Image = Child_Component<engine::Image>(Names::Speaker_Image);
    Self_RectTransform = rectTransform();
}

void TUser_Chat_Voice_Panel::Show(const TUser& user, const std::string& voice_url) {
    if (!Is_Voice_Url(voice_url)) {
        engine::Debug::Log("Voice: not an address: " + voice_url);
        return;
    }
    Enqueue({user, voice_url, nullptr});
}

// A clip already at hand is queued with an empty address; Enter sees the clip and skips the
// download.
void TUser_Chat_Voice_Panel::Show_Clip(const TUser& user, engine::AudioClipPtr clip) {
    if (clip)
        Enqueue({user, "", std::move(clip)});
}

// The new message goes in before the size is checked, so it is the oldest waiting one that gives
// way. The message being played has left the queue and cannot be dropped.
void TUser_Chat_Voice_Panel::Enqueue(TUser_Chat_Voice_Data data) {
    FDataQueue.push_back(std::move(data));
    if (FDataQueue.size() > kMax_Queue) {
        engine::Debug::Log("Voice: queue full, dropped " + FDataQueue.front().Voice_Url);
        FDataQueue.pop_front();
    }
    Bring_To_Front();
    if (FGameState == TGameState::Disabled || FGameState == TGameState::None) {
        // Parked only when idle: a message arriving during a play must not
        // hide the card of the one being played.
        Self_RectTransform->anchoredPosition = kParked_Position;
        Next(TGameState::CheckVoice, 0);
    }
    gameObject()->SetActive(true);
}

void TUser_Chat_Voice_Panel::Hide(bool) {
    // With the state set to Disabled, the next Enqueue starts the cycle again; a state requested
    // but not yet entered is forgotten.
    FGameState = TGameState::Disabled;
    FNext_GameState = TGameState::None;
    gameObject()->SetActive(false);
}

// Without a delay the state is still not entered here but in the next Update that finds it. There
// is a single slot, so a later request replaces an earlier one.
void TUser_Chat_Voice_Panel::Next(TGameState state, float delay) {
    if (delay <= 0)
        FNext_GameState = state;
    else
        StartCoroutine(Next_After(state, delay));
}

engine::Sequence TUser_Chat_Voice_Panel::Next_After(TGameState state, float delay) {
    co_await engine::Wait(delay);
    FNext_GameState = state;
}

void TUser_Chat_Voice_Panel::Update() {
    if (FNext_GameState != TGameState::None) {
        const TGameState state = FNext_GameState;
        // The slot is emptied before Enter, because Enter may itself request a state; emptying it
        // afterwards would lose that request and stall the panel.
        FNext_GameState = TGameState::None;
        FGameState = state;
        Enter(state);
    }
    if (FGameState == TGameState::PlayVoice)
        Animate_Speaker();
}

void TUser_Chat_Voice_Panel::Enter(TGameState state) {
    switch (state) {
    case TGameState::CheckVoice:
        if (FDataQueue.empty()) {
            Next(TGameState::Disabled, 0);
            return;
        }
        // From here on the message lives in FData and no longer counts as queued.
        FData = std::move(FDataQueue.front());
        FDataQueue.pop_front();
        if (FData.Clip) {
            FWWW_AudioClip = FData.Clip;
            Next(TGameState::DisplayIn, 0);
        } else {
            StartCoroutine(CheckVoice());
        }
        return;
    case TGameState::DisplayIn:
        StartCoroutine(DisplayIn());
        return;
    case TGameState::PlayVoice:
        StartCoroutine(PlayVoice());
        return;
    case TGameState::DisplayOut:
        StartCoroutine(DisplayOut());
        return;
    // Disabled arrives here: the last message is released and the card hidden.
    default:
        FData = {};
        Hide(false);
        return;
    }
}

// The timer counts down and restarts at each turn, and the remainder wraps the index round: with
// three pictures 0, 1, 2 and back to 0.
void TUser_Chat_Voice_Panel::Animate_Speaker() {
    FSpeaker_Time -= engine::Time::deltaTime();
    if (FSpeaker_Time >= 0)
        return;
    FSpeaker_Time = kSpeaker_Frame_Seconds;
    FSpeaker_Index = Speaker_List.empty() ? 0 : (FSpeaker_Index + 1) % static_cast<int>(Speaker_List.size());
    if (!Speaker_List.empty())
        Speaker_Image->sprite = Speaker_List[static_cast<std::size_t>(FSpeaker_Index)];
}

// `clip` refers to a local of the waiting CheckVoice, which stays alive until this sequence
// returns. The address is a copy of its own.
engine::Sequence TUser_Chat_Voice_Panel::Fetch_Voice(std::string url, engine::AudioClipPtr& clip) {
    engine::RetryOutcome got;
    // The cap stops the transfer itself at 1 MB; the length is known once decoded.
    engine::HttpLimits limits;
    limits.max_body = kMax_Voice_Bytes;
    // The retry gets a function, not a request, so that it can make a fresh one for each attempt.
    // The captures are copies and do not depend on this frame.
    std::function<engine::HttpRequestPtr()> make = [url, limits] {
        return engine::HttpClient::GetAudioClip(url, limits);
    };
    co_await engine::RetryRequest(make, got);
    clip = got.ok ? got.request->DownloadedClip() : nullptr;
    // Size and length are separate limits, as a strongly compressed file can be small and still
    // play too long.
    if (clip && (got.request->Body().size() > kMax_Voice_Bytes || clip->Length() > kMax_Voice_Seconds)) {
        engine::Debug::Log("Voice: too long, dropped " + url);
        clip.reset();
    }
}

engine::Sequence TUser_Chat_Voice_Panel::CheckVoice() {
    const std::string url = FData.Voice_Url;
    engine::Debug::Log(url);
    engine::AudioClipPtr clip;
    co_await Fetch_Voice(url, clip);
    if (clip)
        engine::Debug::Log("Voice: " + url + " holds " + std::to_string(clip->Frames()) + " samples at " +
                           std::to_string(clip->Frequency()) + " Hz");
    FWWW_AudioClip = clip;
    // A message that could not be fetched or was too long leads straight back to the check, which
    // takes the next one without showing the card.
    Next(clip ? TGameState::DisplayIn : TGameState::CheckVoice, 0);
}

engine::Sequence TUser_Chat_Voice_Panel::Slide(engine::Vec2 from, engine::Vec2 to) {
    FFrom_Position = from;
    FTo_Position = to;
    // An earlier slide still running would write the same position in each frame, so it is
    // cancelled first.
    engine::Tween::CancelAll(gameObject());
    Self_RectTransform->anchoredPosition = from;
    Bring_To_Front();
    gameObject()->SetActive(true);
    // The tween's callback holds a weak reference, so it does nothing if the panel is gone.
    engine::Weak<TUser_Chat_Voice_Panel> self(this);
    // BackOut runs a little past 1 before settling, so the card briefly overshoots its goal. The
    // tween's 0.5 s and the wait below must stay equal, or the next state would begin in
    // mid-slide.
    engine::Tween::Value(gameObject(), 0, 1, 0.5f).SetEase(engine::Ease::BackOut).OnUpdate([self](float t) {
        if (auto* panel = self.get())
            panel->Self_RectTransform->anchoredPosition =
                panel->FFrom_Position + (panel->FTo_Position - panel->FFrom_Position) * t;
    });
    co_await engine::Wait(0.5f);
}

engine::Sequence TUser_Chat_Voice_Panel::DisplayIn() {
    // The card is filled before it slides, so it never comes into view with the previous speaker's
    // details.
    NickName_Text->text = FData.User.NickName.value_or("");
    Chip_Text->text = THelper::Print_KM_Number(FData.User.Chip);
    ProFile_Image->Show(FData.User);
    co_await Slide(kHidden_Position, kShown_Position);
    Next(TGameState::PlayVoice, 0);
}

engine::Sequence TUser_Chat_Voice_Panel::PlayVoice() {
    FSpeaker_Time = 0; // the icon turns on the state's first frame
    THelper::PlaySound(FWWW_AudioClip);
    // The state lasts for the clip's own length, without asking the sound device; with no clip it
    // ends at once.
    co_await engine::Wait(FWWW_AudioClip ? FWWW_AudioClip->Length() : 0);
    Next(TGameState::DisplayOut, 0);
}

engine::Sequence TUser_Chat_Voice_Panel::DisplayOut() {
    co_await Slide(kShown_Position, kHidden_Position);
    // The check comes next, not Disabled, so a message that arrived meanwhile is played before the
    // card is put away.
    Next(TGameState::CheckVoice, 0);
}
