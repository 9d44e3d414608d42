#pragma once

#include "engine/AudioClip.h"
#include "shell/TScene_Controller.h"
#include "shell/TScene_Singleton.h"
#include "table/TTessaro_Cmds.h"

#include <array>
#include <string>
#include <vector>

class TDesk_Plane;
class TPa_Info;
namespace engine {
class Button;
class Image;
class InputField;
class Slider;
class Text;
} // namespace engine

// The table controller's states.
enum class TTessaro_GameState : int {
    None = 0,
    Ret_Connected = 1,
    Ret_Discounted = 2,
    Ret_Login = 3,
    Req_Connect_Server = 4,
    Ret_Connect_Server_Err = 5,
    Req_Start = 6,
    Req_Exit = 7,
    Req_Enter_Room = 8,
    Ret_Enter_Room = 9,
    Event_Wait_Join = 10,
    Event_Start_Game = 11,
    Event_Start_Round = 12,
    Event_GetPa = 13,
    Event_GetBackPa = 14,
    Event_Want_PutPa = 15,
    Event_PutPa = 16,
    Event_AGun = 17,
    Event_Gun = 18,
    Event_Pon = 19,
    Event_Eat = 20,
    Event_Hu = 21,
    Event_GMo = 22,
    Event_Menu = 23,
    Event_RoundOver = 24,
};

// The controller of the table scene: it connects and signs in when needed,
// enters the room chosen in the lobby, turns each table event into a state
// whose timed sequence shows it, and keeps the music, the turn timer, the
// back key and the leaving. The local player always sits at the bottom
// (screen seat 0). A component of the scene object "TTessaro_Manger".
class TRound_Info_Text;
class TTessaro_Player;

class TTessaro_Manger : public TScene_Controller<TTessaro_GameState>,
                        public TScene_Singleton<TTessaro_Manger> {
public:
    using TGameState = TTessaro_GameState;
    static constexpr const char* kObject_Name = "TTessaro_Manger";
    static constexpr int kSeats = 4;
    static constexpr const char* kLeave_Question = "回到大廳?";

    // One screen seat's pieces as they are drawn.
    struct TDisplay_Player {
        std::array<int, 8> HandPa_ary{};
        int PaSet0_Type = 0;
        std::array<int, 4> PaSet0_ary{};
        int PaSet1_Type = 0;
        std::array<int, 4> PaSet1_ary{};
        void Init();
    };

    struct Names {
        static constexpr const char* RoomId_Text = "RoomId_Text";
        static constexpr const char* Pa_Menu = "Pa_Menu";
        static constexpr const char* Eat_Button = "Eat_Button";
        static constexpr const char* Pon_Button = "Pon_Button";
        static constexpr const char* Gun_Button = "Gun_Button";
        static constexpr const char* AGun_Button = "AGun_Button";
        static constexpr const char* GMo_Button = "GMo_Button";
        static constexpr const char* Hu_Button = "Hu_Button";
        static constexpr const char* TenPa_Button = "TenPa_Button";
        static constexpr const char* Cancel_Button = "Cancel_Button";
        static constexpr const char* Back_Button = "Back_Button";
        static constexpr const char* AI_Button = "AI_Button";
        static constexpr const char* AI_Button_Image = "AI_Button_Image";
        // Followed by the seat.
        static constexpr const char* Arrow = "Arrow";
        static constexpr const char* Pa_Info = "Pa_Info";
        static constexpr const char* SelectPa_Info_Image = "SelectPa_Info_Image";
        static constexpr const char* Feeling_Button = "Feeling_Button";
        static constexpr const char* Send_Chat_Button = "Send_Chat_Button";
        static constexpr const char* Option_Button = "Option_Button";
        static constexpr const char* Chat_Text_InputField = "Chat_Text_InputField";
        static constexpr const char* Timer_Bar = "Timer_Bar";
        static constexpr const char* NextRound_Join_Image = "NextRound_Join_Image";
    };

    using TScene_Singleton::Instance;
    using TScene_Singleton::Is_Active;
    using TScene_Singleton::Off;

    engine::AudioClipPtr Can_Hu_AudioClip, GetPa_AudioClip, PutPa_AudioClip, GMo_AudioClip, Hu_AudioClip;
    std::array<std::vector<engine::AudioClipPtr>, 6> Player_AudioClip_ary;
    engine::Text* RoomId_Text = nullptr;
    std::array<TDisplay_Player, kSeats> FDisplay_Player_ary;
    engine::Button *Eat_Button = nullptr, *Pon_Button = nullptr, *Gun_Button = nullptr,
                   *AGun_Button = nullptr, *GMo_Button = nullptr, *Hu_Button = nullptr,
                   *TenPa_Button = nullptr, *Cancel_Button = nullptr;
    engine::Button* Back_Button = nullptr;
    engine::Button* AI_Button = nullptr;
    engine::Image* AI_Button_Image = nullptr;
    std::array<engine::Image*, kSeats> Arrow_ary{};
    engine::Image* SelectPa_Info_Image = nullptr;
    std::array<TPa_Info*, kSeats> FPa_Info_ary{};
    engine::Button* Feeling_Button = nullptr;
    engine::Button* Send_Chat_Button = nullptr;
    engine::Button* Option_Button = nullptr;
    engine::InputField* Chat_Text_InputField = nullptr;
    float FTimeOut = 0;
    engine::Slider* Timer_Bar = nullptr;
    engine::Image* NextRound_Join_Image = nullptr;
    engine::GameObject* Pa_Menu = nullptr;
    bool FSelectPa_AGun = false;
    bool FSelectPa_Ten = false;
    static constexpr std::array<const char*, 3> Bgm_ary{"Puerto_Rico_Me_Llama", "Da_Jazz_Blues",
                                                        "Neck_Pillow"};
    static inline int Bgm_No = 0;
    bool FPlayer_TenPa_Music = false;
    int PlayerNo = 0;
    int PutPa = 0;
    int Chess_Idx = 0;
    int Chess_End = 0;
    std::vector<int> FSeaPa_List;

    std::string_view State_Name(TGameState state) const override;

    int Get_SiteNo(int player_no) const;
    TDisplay_Player& Get_Display_Player(int player_no);
    void Update_Display_Player();
    void Render_Desk_Screen();
    void Play_Player_Voice(int player_no, int voice_no);
    void Display_Pa_Info(int player_no, int number);

    void Pa_Menu_Off(bool timebar_off);
    void ButtonOnClick(engine::Button* button);
    void OnClick_HandPa(int slot);
    void OnClick_TWait_Join_Window(engine::Button* button);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnEventArgs(const TEventArgs& e) override;
    void OnState(TGameState state) override;
    void OnFrame() override;

private:
    void Look_Up();
    void Wire_Buttons();
    void Ask_Leave();
    void Enter_Exit();
    void Ensure_Table_Shown();
    // The scoring window and the round banner go when play moves on (a new
    // round, a draw) or the connection is lost, as their sequences stop.
    void Hide_Round_Over();
    void Open_Menu(bool own_turn);
    void Keep_Music();
    void Blink_AI();
    void Show_Next_Round_Hint();
    void Run_Timer(float dt);
    static std::vector<int> Codes(const TArray<int>& codes);
    bool Menu_Shown() const;

    engine::Sequence OnCoroutine_Enter_Room();
    engine::Sequence OnCoroutine_Start_Round();
    engine::Sequence OnCoroutine_GetPa();
    engine::Sequence OnCoroutine_Want_PutPa();
    engine::Sequence OnCoroutine_PutPa();
    engine::Sequence OnCoroutine_Claim(int banner);
    engine::Sequence OnCoroutine_Win(bool self_drawn);
    engine::Sequence OnCoroutine_Menu();
    // `players`: the records as they were when the round over came, so a
    // listing that outlasts the server's pause never reads the next round.
    engine::Sequence OnCoroutine_RoundOver(std::vector<TCmd_Player> players);

    // ---- The people at the table: seats, round title and dice, scoring, chat and emotes ----
    void Init_Tessaro_Player_ary();
    void Update_Tessaro_Player_ary();
    TTessaro_Player* Get_Tessaro_Player_UId(int uid) const;
    // Chat lines, emotes, thrown emotes and voices for the seats; true when e was one.
    bool Route_People_Event(const TEventArgs& e);
    void Start_People_Windows_Off();
    engine::Sequence OnCoroutine_Round_Title_And_Dice();
    engine::Sequence OnCoroutine_Scoring(std::vector<TCmd_Player> players);
    void Display_Chip_Anim(int from_player, int to_player, int amount);

    TDesk_Plane* FDesk = nullptr;
    std::array<TTessaro_Player*, kSeats> FTessaro_Player_ary{};
    TRound_Info_Text* FRound_Info_Text = nullptr;
    engine::AudioClipPtr Show_Chip_AudioClip;
    // A claim sequence copied the sea while a discard held its newest piece out.
    int FSea_Generation = 0;
};
