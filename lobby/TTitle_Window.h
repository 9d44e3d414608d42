#pragma once

#include "engine/Math.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"
#include "net/TEventArgs.h"
#include "shell/TWindow.h"

#include <functional>

class TAreaPlayer_Button;
class TLobby_Plane;
class TProFile_Image;
class TRoom_Plane;
struct TUser;
class TMarquee_Panel;
namespace engine {
class Image;
}

// The lobby screen: the player's picture, chips, score and rank, a row of
// buttons, and the area and room panels. It asks for the title data each
// time it is shown, plays the lobby's answers in short timed sequences,
// counts the chips up when chips arrive and routes the lobby's events. It
// lives only in the title scene (no template); it hears the event bus also
// while hidden.
class TTitle_Window : public TWindow<TTitle_Window> {
public:
    static constexpr const char* kLookup_Name = "TTitle_Window";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TTitle_Window";
    static constexpr const char* kMusic = "bgm/Cuban_Sandwich";
    static constexpr float kRefresh_Time = 30;
    static constexpr float kCount_Up_Time = 5;

    struct Names : TWindow_Base::Names {
        static constexpr const char* HowToPlay_Button = "HowToPlay_Button";
        static constexpr const char* Chip_Text = "Chip_Text";
        static constexpr const char* Score_Text = "Score_Text";
        static constexpr const char* Rank_Text = "Rank_Text";
        static constexpr const char* Option_Button = "Option_Button";
        static constexpr const char* Back_Button = "Back_Button";
        static constexpr const char* Chip_Text_Image = "Chip_Text_Image";
        static constexpr const char* BuyChip_Button = "BuyChip_Button";
        static constexpr const char* FreeChip_Button = "FreeChip_Button";
        static constexpr const char* LeaderBoard_Button = "LeaderBoard_Button";
        static constexpr const char* ProFile_Button = "ProFile_Button";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* BundleVersion_Text = "BundleVersion_Text";
    };

    // The window under canvas with its panels and the marquee strip.
    static TTitle_Window* Build(engine::GameObject& canvas);

    // What the free-chip video and the profile editor are, once they exist;
    // until then their buttons say so in the log.
    static inline std::function<void()> Free_Chip_Video;
    static inline std::function<void()> Open_ProFile_Editor;
    // The lobby's card that plays a voice message of another player.
    static inline std::function<void(const TUser& user, const std::string& voice_url)> Show_Chat_Voice;
    // Puts the talk button (hold to record a voice message) under the window's root.
    static inline std::function<void(engine::GameObject& root)> Add_Talk_Button;
    static constexpr engine::Vec2 kTalk_Button_Position{575, -275};

    engine::Button* HowToPlay_Button = nullptr;
    engine::Text* Chip_Text = nullptr;
    engine::Color Chip_Text_Color;
    engine::Text* Score_Text = nullptr;
    engine::Text* Rank_Text = nullptr;
    engine::Button* Option_Button = nullptr;
    engine::Button* Back_Button = nullptr;
    engine::Image* Chip_Text_Image = nullptr;
    engine::Button* BuyChip_Button = nullptr;
    engine::Button* FreeChip_Button = nullptr;
    engine::Button* LeaderBoard_Button = nullptr;
    engine::Button* ProFile_Button = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    TLobby_Plane* Lobby_Plane = nullptr;
    TRoom_Plane* Room_Plane = nullptr;
    engine::Text* BundleVersion_Text = nullptr;
    float FUpdate_Player_CC_Time = kRefresh_Time;
    float FUpdate_Room_Data_Time = kRefresh_Time;

    void Show();
    void OnEventArgs(const TEventArgs& e);
    void OnClick_Lobby_Plane(TAreaPlayer_Button* sender);
    void OnClick_Room_Plane(engine::Component* sender);
    void Show_Free_Hints_Ads();

    // The chip count-up from the old to the owner's chips over 5 s; a new
    // one takes the place of one still running.
    void Display_AddChip_Image();
    void onupdate_Chip_Text(float v);
    void oncomplete_Chip_Text();

    engine::Sequence OnCoroutine_Ret_Title_Data();
    engine::Sequence OnCoroutine_Room_List();

    // Which tile the player's chips recommend (0 new players, 1 professionals, 2 rich).
    static int Recommended_Area(long long chips, int pro_base_bet, int rich_base_bet);

protected:
    void Awake() override;
    void Update() override;

private:
    void Wire_Buttons();
    void Show_Owner();
    void Show_Area_Tiles_Start();
    void Ask_Free_Chips(const char* message);
    void Refuse_Area(const std::string& message, const std::string& second_label);
    void Refresh_Timers(float dt);

    engine::Subscription FSubscription;
    engine::TweenHandle FCount_Up;
    int FCount_Up_From = 0;
    // An area was chosen and its room list has not arrived yet.
    bool FRoom_List_Asked = false;
};
