#pragma once

#include "engine/AudioClip.h"
#include "engine/Image.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "session/TUser.h"
#include "shell/TWindow.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TProFile_Image;

// One voice message waiting to be played: who said it and where it is.
struct TUser_Chat_Voice_Data {
    TUser User;
    std::string Voice_Url;
    // A message already at hand (the player's own, a preview): not downloaded.
    engine::AudioClipPtr Clip;
};

// The lobby's card for voice messages of other players: it slides down from
// the top with the speaker's picture, nickname and chips, plays the message
// with an animated speaker icon and slides back up; messages that arrive
// meanwhile wait in a queue of at most 8 (the oldest goes first). A message
// is fetched only from a whole http(s) address, and dropped when it is over
// 1 MB or 10 s of sound.
class TUser_Chat_Voice_Panel : public TWindow<TUser_Chat_Voice_Panel> {
public:
    static constexpr const char* kLookup_Name = "TUser_Chat_Voice_Panel";
    static constexpr const char* kTemplate = "Windows/TUser_Chat_Voice_Panel";
    static constexpr const char* kClass_Name = "TUser_Chat_Voice_Panel";
    struct Names : TWindow_Base::Names {
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Chip_Text = "Chip_Text";
        static constexpr const char* Speaker_Image = "Speaker_Image";
    };

    enum class TGameState {
        None = 0,
        Disabled = 1,
        CheckVoice = 2,
        DisplayIn = 3,
        PlayVoice = 4,
        DisplayOut = 5
    };

    static constexpr std::size_t kMax_Queue = 8;
    static constexpr std::size_t kMax_Voice_Bytes = 1u << 20;
    static constexpr float kMax_Voice_Seconds = 10;
    static constexpr float kSpeaker_Frame_Seconds = 0.3f;
    static constexpr engine::Vec2 kShown_Position{0, 240};
    static constexpr engine::Vec2 kHidden_Position{0, 500};

    static void Build_Template(engine::GameObject& root);

    // A whole http or https address (host, an optional port and path) and
    // nothing else: what the card is willing to fetch.
    static bool Is_Voice_Url(std::string_view text);

    // Fetches the message at `url` (retried as every download is) into
    // `clip`; null when it failed or is over 1 MB or 10 s. `clip` must
    // outlive the sequence.
    static engine::Sequence Fetch_Voice(std::string url, engine::AudioClipPtr& clip);

    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Chip_Text = nullptr;
    engine::Image* Speaker_Image = nullptr;
    engine::RectTransform* Self_RectTransform = nullptr;
    std::vector<engine::SpritePtr> Speaker_List;

    void Show(const TUser& user, const std::string& voice_url);
    // A message whose sound is already here.
    void Show_Clip(const TUser& user, engine::AudioClipPtr clip);
    void Hide(bool tween) override;
    void Next(TGameState state, float delay);

    TGameState GameState() const { return FGameState; }
    std::size_t Queued() const { return FDataQueue.size(); }
    const TUser_Chat_Voice_Data& Data() const { return FData; }
    int Speaker_Index() const { return FSpeaker_Index; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Enqueue(TUser_Chat_Voice_Data data);
    void Enter(TGameState state);
    void Animate_Speaker();
    engine::Sequence CheckVoice();
    engine::Sequence DisplayIn();
    engine::Sequence PlayVoice();
    engine::Sequence DisplayOut();
    engine::Sequence Slide(engine::Vec2 from, engine::Vec2 to);
    engine::Sequence Next_After(TGameState state, float delay);

    std::deque<TUser_Chat_Voice_Data> FDataQueue;
    TUser_Chat_Voice_Data FData;
    TGameState FGameState = TGameState::None;
    TGameState FNext_GameState = TGameState::None;
    engine::AudioClipPtr FWWW_AudioClip;
    int FSpeaker_Index = 0;
    float FSpeaker_Time = 0;
    engine::Vec2 FFrom_Position;
    engine::Vec2 FTo_Position;
};
