/*
 * Drives the table screen: events of the session and the table service become states, and OnState
 * turns each state into window changes and a timed sequence. A sequence normally calls
 * Update_Display_Player, which copies the table client's data into display records, and then
 * Render_Desk_Screen, which draws those records, so a sequence can alter the copy (hide a piece,
 * turn a hand over) before it is shown. Players are numbered in the server's order, but displays,
 * arrows and panels by seat, with the local player at seat 0; Get_SiteNo converts between them.
 * Clicks travel the other way: FGameState decides what a button means, and FTimeOut, shared with
 * the timer bar, decides whether a hand piece may still be played.
 */
#include "table/TTessaro_Manger.h"

#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/MissingObjectError.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/TAD_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TFader_Image.h"
#include "shell/THelper.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TPlay_Game_Window.h"
#include "shell/TWaiting_Info_Window.h"
#include "table/TChip_Transfer.h"
#include "table/TDesk_Plane.h"
#include "table/TDiceCup.h"
#include "table/TFeeling_Window.h"
#include "table/THandPa.h"
#include "table/THuTai_Window.h"
#include "table/TPa_Info.h"
#include "table/TPlayer_Owner_Window.h"
#include "table/TPlayer_Window.h"
#include "table/TRound_Info_Text.h"
#include "table/TStart_Game_Window.h"
#include "table/TTessaro_Client.h"
#include "table/TTessaro_Player.h"
#include "table/TToFeeling_Image.h"
#include "table/TWait_Join_Window.h"

#include <algorithm>
#include <cmath>
#include <map>

using IDs = TEventArgs::IDs;
using State = TTessaro_GameState;

namespace {

constexpr const char* kTitle_Scene = "Title";
constexpr const char* kWait_Music = "bgm/SEXY 2";
constexpr const char* kRound_Over_Music = "bgm/FX CARIBEAN 2 L+R FIN";

TTessaro_Client& Table() {
    return TTessaro_Client::Instance();
}

// Both limits matter: the player list can be shorter than the table, or empty, and callers index
// Player_List with the number once it passes.
bool Valid_Player(int player_no) {
    return player_no >= 0 && player_no < TTessaro_Manger::kSeats &&
           static_cast<std::size_t>(player_no) < Table().Player_List.size();
}

// The one-second blink: solid for 0.8 s, then fading from 1 to 0.05.
float Blink_Alpha() {
    // Hundredths of the current second, 0 to 99. At 80 the fade gives 20/20 = 1.0, so it joins the
    // solid part without a jump; at 99 it gives 1/20 = 0.05.
    const int a = static_cast<int>(engine::Time::time() * 100) % 100;
    return a < 80 ? 1.0f : static_cast<float>(100 - a) / 20.0f;
}

// Odd rounds get one track and even rounds the other, so a restart within the same round picks the
// same track again.
std::string Tenpa_Track() {
    return Table().Round % 2 != 0 ? "bgm/CARIBEAN 2" : "bgm/CARIBEAN 1";
}

} // namespace

// Clears the piece codes only. The meld types are not touched here.
void TTessaro_Manger::TDisplay_Player::Init() {
    HandPa_ary.fill(0);
    PaSet0_ary.fill(0);
    PaSet1_ary.fill(0);
}

// ---- Lifetime -------------------------------------------------------------------------------------------

std::string_view TTessaro_Manger::State_Name(TGameState state) const {
    // Indexed by the numeric value of the state, so the names must stand in the order of the enum;
    // a state inserted there needs its name at the same place here. Values past the end give "?".
    static constexpr std::string_view names[] = {"None",
                                                 "Ret_Connected",
                                                 "Ret_Discounted",
                                                 "Ret_Login",
                                                 "Req_Connect_Server",
                                                 "Ret_Connect_Server_Err",
                                                 "Req_Start",
                                                 "Req_Exit",
                                                 "Req_Enter_Room",
                                                 "Ret_Enter_Room",
                                                 "Event_Wait_Join",
                                                 "Event_Start_Game",
                                                 "Event_Start_Round",
                                                 "Event_GetPa",
                                                 "Event_GetBackPa",
                                                 "Event_Want_PutPa",
                                                 "Event_PutPa",
                                                 "Event_AGun",
                                                 "Event_Gun",
                                                 "Event_Pon",
                                                 "Event_Eat",
                                                 "Event_Hu",
                                                 "Event_GMo",
                                                 "Event_Menu",
                                                 "Event_RoundOver"};
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? names[index] : "?";
}

// Look_Up has to come before Wire_Buttons, which dereferences the buttons it finds. An Area_Id of
// 0, which Enter_Exit can leave behind, becomes 1 so that the table does not start with 0.
void TTessaro_Manger::Awake() {
    Remember(this);
    TClient& client = TClient::Instance();
    if (client.Area_Id == 0)
        client.Area_Id = 1;
    Look_Up();
    Wire_Buttons();
    for (auto& d : FDisplay_Player_ary)
        d.Init();
}

// The two window callbacks are static and outlive this controller, so they are emptied here; the
// base class clean-up comes last.
void TTessaro_Manger::OnDestroy() {
    Forget(this);
    THandPa::On_Click = nullptr;
    TWait_Join_Window::On_Button = nullptr;
    TScene_Controller::OnDestroy();
}

// Searches below the canvas, the parent of this controller's own object. The other methods use the
// pointers stored here without checking them, so this must have run before any of them.
void TTessaro_Manger::Look_Up() {
    engine::GameObject* canvas = gameObject()->parent();
    auto button = [canvas](const char* name) {
        return THelper::GetChild_Component<engine::Button>(canvas, name, true);
    };
    auto image = [canvas](const std::string& name) {
        return THelper::GetChild_Component<engine::Image>(canvas, name, true);
    };
    RoomId_Text = THelper::GetChild_Component<engine::Text>(canvas, Names::RoomId_Text, true);
    Pa_Menu = THelper::GetChild_GameObject(canvas, Names::Pa_Menu, true);
    Eat_Button = button(Names::Eat_Button);
    Pon_Button = button(Names::Pon_Button);
    Gun_Button = button(Names::Gun_Button);
    AGun_Button = button(Names::AGun_Button);
    GMo_Button = button(Names::GMo_Button);
    Hu_Button = button(Names::Hu_Button);
    TenPa_Button = button(Names::TenPa_Button);
    Cancel_Button = button(Names::Cancel_Button);
    Back_Button = button(Names::Back_Button);
    AI_Button = button(Names::AI_Button);
    AI_Button_Image = image(Names::AI_Button_Image);
    // Arrows and banners are found by a base name with the seat number appended, and are therefore
    // stored by seat, not by player number.
    for (int s = 0; s < kSeats; ++s) {
        Arrow_ary[s] = image(Names::Arrow + std::to_string(s));
        FPa_Info_ary[s] =
            THelper::GetChild_Component<TPa_Info>(canvas, Names::Pa_Info + std::to_string(s), true);
    }
    SelectPa_Info_Image = image(Names::SelectPa_Info_Image);
    Feeling_Button = button(Names::Feeling_Button);
    Send_Chat_Button = button(Names::Send_Chat_Button);
    Option_Button = button(Names::Option_Button);
    Chat_Text_InputField =
        THelper::GetChild_Component<engine::InputField>(canvas, Names::Chat_Text_InputField, true);
    Timer_Bar = THelper::GetChild_Component<engine::Slider>(canvas, Names::Timer_Bar, true);
    NextRound_Join_Image = image(Names::NextRound_Join_Image);
    FDesk = THelper::GetChild_Component<TDesk_Plane>(canvas, TDesk_Plane::kLookup_Name, true);

    Can_Hu_AudioClip = engine::Resources::LoadAudioClip("Sound/CanHu");
    GetPa_AudioClip = engine::Resources::LoadAudioClip("Sound/GetPa");
    PutPa_AudioClip = engine::Resources::LoadAudioClip("Sound/PutPa");
    GMo_AudioClip = engine::Resources::LoadAudioClip("Sound/GMo");
    Hu_AudioClip = engine::Resources::LoadAudioClip("Sound/Hu");
    // Set 0 is the general voice, and sets 1 to 5 belong to the computer avatars of the same
    // number; Play_Player_Voice makes the choice.
    for (int v = 0; v < 6; ++v)
        Player_AudioClip_ary[v] = engine::Resources::LoadAudioClips("Voice/Player" + std::to_string(v));
}

// The handlers keep a weak reference to the controller and do nothing once it is gone, because a
// button or a static callback can outlast it.
void TTessaro_Manger::Wire_Buttons() {
    engine::Weak<TTessaro_Manger> self(this);
    // These buttons share one handler that receives the button itself; ButtonOnClick tells them
    // apart by pointer. A new menu button must be added here as well as to the lists in Menu_Shown
    // and Pa_Menu_Off.
    for (engine::Button* b : {Eat_Button, Pon_Button, Gun_Button, AGun_Button, GMo_Button, Hu_Button,
                              TenPa_Button, Cancel_Button, Back_Button, AI_Button}) {
        b->onClick.AddListener([self, b] {
            if (auto* c = self.get())
                c->ButtonOnClick(b);
        });
    }
    // The field is emptied right after its text is handed over, so a second press does not send
    // the same line again.
    Send_Chat_Button->onClick.AddListener([self] {
        if (auto* c = self.get()) {
            TClient::Instance().Req_Chat_Text(c->Chat_Text_InputField->text());
            c->Chat_Text_InputField->SetText("");
        }
    });
    Option_Button->onClick.AddListener([] { TOptions_Window::Instance()->Show("Close", nullptr); });
    Feeling_Button->onClick.AddListener([] { TFeeling_Window::Instance()->Show(); });
    THandPa::On_Click = [self](int slot) {
        if (auto* c = self.get())
            c->OnClick_HandPa(slot);
    };
    TWait_Join_Window::On_Button = [self](engine::Button* button) {
        if (auto* c = self.get())
            c->OnClick_TWait_Join_Window(button);
    };
}

// Start_People_Windows_Off comes first because it finds the seat panels and the round text that
// later steps use. Everything of the table begins hidden; Ensure_Table_Shown brings it back with
// the first table state.
void TTessaro_Manger::Start() {
    Start_People_Windows_Off();
    TWaiting_Info_Window::Off();
    TWait_Join_Window::Off();
    TPlay_Game_Window::Off();
    TDesk_Plane::Off();
    // The slots of the own hand share a parent that is switched apart from the desk, so it is
    // hidden here and shown again in Ensure_Table_Shown.
    if (engine::GameObject* own = FDesk->FHandPa_ary[0][0]->gameObject()->parent())
        own->SetActive(false);
    // Listening starts before the connect state is requested, so the answer to the connection
    // finds this controller subscribed.
    Subscribe_Events();
    Next(TGameState::Req_Connect_Server);
    for (TPa_Info* banner : FPa_Info_ary)
        banner->Hiden();
    for (engine::Image* arrow : Arrow_ary)
        arrow->gameObject()->SetActive(false);
    // Closing with true also sets FTimeOut to 0, so clicks on the hand are refused until Open_Menu
    // starts a clock.
    Pa_Menu_Off(true);
}

// ---- Events and states ----------------------------------------------------------------------------------

void TTessaro_Manger::OnEventArgs(const TEventArgs& e) {
    // Session events are tried first, then chat events. The first router that returns true ends
    // the handling, so such an event never reaches the table states below.
    if (Route_Session_Event(e) || Route_People_Event(e))
        return;
    // Built once, at the first event that gets this far. The events listed here only select a
    // state; their data is read later from the table client, not from the event arguments.
    static const std::map<IDs, State> table_states = {{IDs::Ret_Enter_Room, State::Ret_Enter_Room},
                                                      {IDs::Event_Wait_Join, State::Event_Wait_Join},
                                                      {IDs::Event_Start_Game, State::Event_Start_Game},
                                                      {IDs::Event_Start_Round, State::Event_Start_Round},
                                                      {IDs::Event_GetPa, State::Event_GetPa},
                                                      {IDs::Event_GetBackPa, State::Event_GetBackPa},
                                                      {IDs::Event_Want_PutPa, State::Event_Want_PutPa},
                                                      {IDs::Event_PutPa, State::Event_PutPa},
                                                      {IDs::Event_AGun, State::Event_AGun},
                                                      {IDs::Event_Gun, State::Event_Gun},
                                                      {IDs::Event_Pon, State::Event_Pon},
                                                      {IDs::Event_Eat, State::Event_Eat},
                                                      {IDs::Event_Hu, State::Event_Hu},
                                                      {IDs::Event_GMo, State::Event_GMo},
                                                      {IDs::Event_Menu, State::Event_Menu},
                                                      {IDs::Event_RoundOver, State::Event_RoundOver}};
    if (const auto found = table_states.find(e.ID); found != table_states.end()) {
        Next(found->second);
        return;
    }
    // Other users leaving need nothing here. When the local user is the one removed, the server's
    // text is shown, or an empty one if absent, and the exit waits until OK is pressed.
    if (e.ID == IDs::Event_Leave_Room) {
        const TUser* owner = TUsers::Instance().Owner();
        if (owner && e.Get<int>("UId") == owner->Id) {
            engine::Weak<TTessaro_Manger> self(this);
            TNoService_Window::Instance()->Show(
                e.Get<std::string>("Message").value_or(""), "OK",
                [self] {
                    if (auto* c = self.get())
                        c->Next(TGameState::Req_Exit);
                },
                "", nullptr);
        }
    }
}

// The checks before the switch compare ranges of states and so depend on the enum's order. For
// example Event_Pon lies between Event_GetPa and Event_GMo and closes an open menu, while
// Event_Menu and Event_RoundOver lie beyond that range and do not.
void TTessaro_Manger::OnState(TGameState state) {
    // A claim menu left open closes when play moves on (a win on the same
    // discard may still be claimed from it).
    if (state >= State::Event_GetPa && state <= State::Event_GMo && state != State::Event_Hu &&
        state != State::Event_Want_PutPa && Menu_Shown())
        Pa_Menu_Off(true);
    // Every state from the waiting room on may be the first one seen, so the table is put up
    // before the state's own work begins.
    if (state >= State::Event_Wait_Join)
        Ensure_Table_Shown();
    // The scoring display stays up after its sequence ends, and these states take it down.
    // Event_GetPa is included for the case where the round start was not seen.
    if (state == State::Event_Start_Round || state == State::Event_GetPa || state == State::Ret_Discounted)
        Hide_Round_Over();
    // Event_Start_Round and Event_GetPa close this window in their own cases. Event_Menu is the
    // one state in the range that leaves it open.
    if (state >= State::Event_GetBackPa && state <= State::Event_RoundOver && state != State::Event_Menu)
        TWaiting_Info_Window::Off();
    // Play under way: the waiting room has gone, also when no round start
    // was seen (a player back mid-round).
    if (state >= State::Event_GetPa && state <= State::Event_RoundOver && TWait_Join_Window::Is_Active())
        TWait_Join_Window::Off();
    switch (state) {
    // The way in is a chain: connected leads to the login request, the login's answer to the room
    // request, and the room's answer to the cleared seats.
    case State::Ret_Connected:
        TClient::Instance().Req_Login();
        break;
    case State::Ret_Discounted:
        Enter_Discounted();
        break;
    case State::Ret_Login:
        Next(State::Req_Enter_Room);
        break;
    case State::Req_Connect_Server:
        Enter_Connect(State::Ret_Connect_Server_Err, State::Req_Enter_Room);
        break;
    case State::Req_Exit:
        Enter_Exit();
        break;
    case State::Req_Enter_Room:
        Table().Req_Enter_Room();
        break;
    case State::Ret_Enter_Room:
        // Seats are emptied before the entry sequence, so people shown earlier do not stay on the
        // panels.
        Init_Tessaro_Player_ary();
        StartCoroutine(OnCoroutine_Enter_Room());
        break;
    case State::Event_Wait_Join:
        TWaiting_Info_Window::Off();
        if (TAD_Image* strip = TAD_Image::Instance())
            strip->Show();
        TWait_Join_Window::Instance()->Show();
        // Keep_Music does not act before Event_GetPa, so it never restarts this track.
        THelper::PlayMusic(kWait_Music, 0, 0, true);
        break;
    case State::Event_Start_Game:
        THelper::StopMusic();
        TBusy_Window::Off();
        TStart_Game_Window::Instance()->Show();
        break;
    case State::Event_Start_Round:
        if (TStart_Game_Window::Is_Active())
            TStart_Game_Window::Instance()->Hide(true);
        TWait_Join_Window::Off();
        TWaiting_Info_Window::Off();
        StartCoroutine(OnCoroutine_Start_Round());
        break;
    case State::Event_GetPa:
        // A draw can arrive while the deal is still waiting between its steps. Unless that
        // sequence is stopped, its next step would overwrite the hands just copied for the draw.
        Stop_Sequences();
        TWaiting_Info_Window::Off();
        StartCoroutine(OnCoroutine_GetPa());
        break;
    // Running sequences are left alone here. A claim still in its half-second wait only redraws
    // the display records afterwards, and those already hold this draw.
    case State::Event_GetBackPa:
        StartCoroutine(OnCoroutine_GetPa());
        break;
    case State::Event_Want_PutPa:
        // The own draw and the turn arrive together, and the turn takes the
        // pending slot: it stops what the draw would have (the deal's
        // sequence would otherwise draw its partial hands over the turn).
        Stop_Sequences();
        StartCoroutine(OnCoroutine_Want_PutPa());
        break;
    case State::Event_PutPa:
        StartCoroutine(OnCoroutine_PutPa());
        break;
    // The argument is the banner number for Display_Pa_Info: 0 run, 1 triple, 2 open four, 3
    // concealed four. The wins use 4 and 5, and a ready declaration uses 6.
    case State::Event_Eat:
        StartCoroutine(OnCoroutine_Claim(0));
        break;
    case State::Event_Pon:
        StartCoroutine(OnCoroutine_Claim(1));
        break;
    case State::Event_Gun:
        StartCoroutine(OnCoroutine_Claim(2));
        break;
    case State::Event_AGun:
        StartCoroutine(OnCoroutine_Claim(3));
        break;
    case State::Event_Hu:
        StartCoroutine(OnCoroutine_Win(false));
        break;
    case State::Event_GMo:
        StartCoroutine(OnCoroutine_Win(true));
        break;
    case State::Event_Menu:
        StartCoroutine(OnCoroutine_Menu());
        break;
    case State::Event_RoundOver:
        // The sequence takes the player list by value, because it runs on over several waits
        // during which the client's list may be replaced by a later message.
        StartCoroutine(OnCoroutine_RoundOver(Table().Player_List));
        break;
    case State::None:
    case State::Ret_Connect_Server_Err:
    case State::Req_Start:
        break;
    }
}

// A player who comes back mid-round, or an onlooker, meets the table in any
// of its states: every table state makes sure the table is up.
void TTessaro_Manger::Ensure_Table_Shown() {
    // This runs at every state from Event_Wait_Join on, so each window is checked before Show and
    // is not opened again while it is already up.
    TBusy_Window::Off();
    // The room's entry (which writes the number first) is skipped when the
    // waiting room arrives in the same frame.
    RoomId_Text->text = "房間號碼:" + std::to_string(TClient::Instance().Room_Id);
    if (!TPlay_Game_Window::Is_Active())
        TPlay_Game_Window::Instance()->Show();
    if (!FDesk->gameObject()->activeSelf())
        FDesk->Show();
    if (engine::GameObject* own = FDesk->FHandPa_ary[0][0]->gameObject()->parent())
        own->SetActive(true);
}

// Undoes both endings of OnCoroutine_Scoring: the scoring list after a win and the round-over text
// when nobody won.
void TTessaro_Manger::Hide_Round_Over() {
    if (THuTai_Window::Is_Active())
        THuTai_Window::Off();
    FRound_Info_Text->Hide(false);
}

void TTessaro_Manger::Enter_Exit() {
    const TUser* owner = TUsers::Instance().Owner();
    TClient& client = TClient::Instance();
    // An owner with fewer chips than ten base bets leaves with area 0. With a Base_Bet of 100, 999
    // chips reset the area and 1000 keep it. The product is formed in 64 bits because ten times a
    // large 32-bit bet would overflow.
    if (owner && static_cast<long long>(owner->Chip) < 10LL * Table().Base_Bet)
        client.Area_Id = 0;
    // The leave request goes out before the fade to the title scene begins.
    Table().Req_Leave_Room();
    TFader_Image::Instance()->FaderIn(kFade_Time, kTitle_Scene);
}

// Used by both the back key and the back button. Nothing is sent until OK is pressed; Cancel only
// closes the question.
void TTessaro_Manger::Ask_Leave() {
    engine::Weak<TTessaro_Manger> self(this);
    TMessage_Window::Instance()->Show(
        kLeave_Question, "OK",
        [self] {
            TMessage_Window::Off();
            if (auto* c = self.get())
                c->Next(TGameState::Req_Exit);
        },
        "Cancel", [] { TMessage_Window::Off(); });
}

// ---- Per frame ------------------------------------------------------------------------------------------

void TTessaro_Manger::OnFrame() {
    if (Take_Back_Key())
        Ask_Leave();
    Keep_Music();
    Blink_AI();
    Show_Next_Round_Hint();
    Run_Timer(engine::Time::deltaTime());
}

// The playing music starts again whenever it ends, while the round is
// played; the wins stop it on purpose and are left out.
void TTessaro_Manger::Keep_Music() {
    // Relies on the enum order: earlier states have their own music or silence, and
    // Event_RoundOver, which lies past Event_Menu, starts its own track.
    if (FGameState < State::Event_GetPa || FGameState > State::Event_Menu || FGameState == State::Event_Hu ||
        FGameState == State::Event_GMo || THelper::isPlayMusic())
        return;
    // Once a player has declared ready, the ready track replaces the normal list until
    // OnCoroutine_Start_Round clears the flag.
    if (FPlayer_TenPa_Music) {
        THelper::PlayMusic(Tenpa_Track(), 0, 0, false);
        return;
    }
    // Bgm_No goes up by one each round and is brought back into range only here: with three
    // tracks, a value of 3 becomes 0. The list must hold at least one track.
    if (Bgm_No < 0 || static_cast<std::size_t>(Bgm_No) >= Bgm_ary.size())
        Bgm_No = 0;
    THelper::PlayMusic(std::string("bgm/") + Bgm_ary[static_cast<std::size_t>(Bgm_No)], 0, 0, false);
}

void TTessaro_Manger::Blink_AI() {
    if (Table().Get_AI_Flag())
        AI_Button_Image->color = engine::Color::White().WithAlpha(Blink_Alpha());
}

void TTessaro_Manger::Show_Next_Round_Hint() {
    // The hint is visible only from the waiting room on, while Is_Join_Game is false and the
    // waiting window is closed.
    const bool hidden =
        TWaiting_Info_Window::Is_Active() || Table().Is_Join_Game() || FGameState < State::Event_Wait_Join;
    NextRound_Join_Image->gameObject()->SetActive(!hidden);
    if (!hidden)
        NextRound_Join_Image->color = engine::Color::White().WithAlpha(Blink_Alpha());
}

// The active timer bar is what marks the clock as running. Open_Menu turns it on with a fresh
// FTimeOut, and Pa_Menu_Off(true) turns it off.
void TTessaro_Manger::Run_Timer(float dt) {
    if (!Timer_Bar->gameObject()->activeSelf())
        return;
    FTimeOut -= dt;
    // Running out only closes the menu and refuses further clicks on this side; no request is sent
    // from here.
    if (FTimeOut <= 0) {
        Pa_Menu_Off(true);
        return;
    }
    // The bar shows the share of time left: 6 seconds left of a TimeOut of 10 gives 0.6. A TimeOut
    // of 0 gives 0 instead of a division by zero.
    const float whole = Table().TimeOut;
    Timer_Bar->SetValueWithoutNotify(whole > 0 ? FTimeOut / whole : 0);
}

// ---- Seats and the desk ---------------------------------------------------------------------------------

int TTessaro_Manger::Get_SiteNo(int player_no) const {
    // Turns a player number into a seat counted from the local player. With four seats and the
    // local player at number 2, players 2, 3, 0 and 1 sit at seats 0, 1, 2 and 3. An onlooker has
    // no number and sees the table as player 0 would.
    const TUser* owner = TUsers::Instance().Owner();
    int own = owner ? Table().Get_PlayerNo(owner->Id) : -1;
    if (own < 0)
        own = 0;
    // In C++ the remainder of a negative number is negative or zero, so kSeats is added before the
    // second remainder: with four seats, 0 - 2 gives -2, then 2.
    return ((player_no - own) % kSeats + kSeats) % kSeats;
}

// Get_SiteNo wraps its argument into the seat range, so a wrong player number still yields some
// seat. Check with Valid_Player first where the number may name nobody.
TTessaro_Manger::TDisplay_Player& TTessaro_Manger::Get_Display_Player(int player_no) {
    return FDisplay_Player_ary[static_cast<std::size_t>(Get_SiteNo(player_no))];
}

// An absent array becomes an empty list, so callers need no null check. The result is a copy that
// may be changed freely.
std::vector<int> TTessaro_Manger::Codes(const TArray<int>& codes) {
    return codes ? *codes : std::vector<int>{};
}

// Refreshes the display records, the sea, the wall positions, the arrows and the seat panels from
// the client, but draws no pieces; Render_Desk_Screen must follow. FGameState must already be the
// new state, since it decides about the arrows.
void TTessaro_Manger::Update_Display_Player() {
    const TTessaro_Client& table = Table();
    PutPa = table.PutPa;
    const std::size_t players = std::min<std::size_t>(table.Player_List.size(), kSeats);
    for (std::size_t p = 0; p < players; ++p) {
        const TCmd_Player& c = table.Player_List[p];
        TDisplay_Player& d = Get_Display_Player(static_cast<int>(p));
        // The type is always taken over, but the codes only for a meld that exists. Old codes can
        // therefore remain under type 0, so the type must be looked at before the codes. No more
        // than four codes are copied.
        auto copy_meld = [](int type, const TArray<int>& from, int& to_type, std::array<int, 4>& to) {
            to_type = type;
            if (type == 0 || !from)
                return;
            for (std::size_t k = 0; k < std::min<std::size_t>(from->size(), 4); ++k)
                to[k] = (*from)[k];
        };
        copy_meld(c.PaSet0_Type, c.PaSet0_ary, d.PaSet0_Type, d.PaSet0_ary);
        copy_meld(c.PaSet1_Type, c.PaSet1_ary, d.PaSet1_Type, d.PaSet1_ary);
        // Right-aligned: the drawn piece sits in slot 7, apart from the rest.
        const std::vector<int> hand = Codes(c.HandPa_ary);
        const int last = c.HandPa ? 7 : 6;
        // Without a drawn piece the filling below starts at slot 6 and would leave the previous
        // draw standing in slot 7.
        if (!c.HandPa)
            d.HandPa_ary[7] = 0;
        // Filled from the right. A hand of 3, 5, 5, 9 with no draw occupies slots 3 to 6; with a
        // drawn 2 at its end, the 2 goes to slot 7 and the others stay in slots 3 to 6.
        int slot = last;
        for (auto it = hand.rbegin(); it != hand.rend() && slot >= 0; ++it)
            d.HandPa_ary[static_cast<std::size_t>(slot--)] = *it;
        // Clears what is left of the row, so pieces do not linger after a meld has shortened the
        // hand.
        for (; slot >= 0; --slot)
            d.HandPa_ary[static_cast<std::size_t>(slot)] = 0;
    }
    FSeaPa_List = Codes(table.SeaPa_ary);
    // Counts the copies of the sea. OnCoroutine_PutPa compares the count across its wait to learn
    // whether the list it changed has been replaced.
    ++FSea_Generation;
    PlayerNo = table.PlayerNo;
    Chess_Idx = table.Chess_Idx;
    Chess_End = table.Chess_End;
    // Nobody is marked as playing while a round starts or ends.
    const bool arrows_off = FGameState == State::Event_Start_Round || FGameState == State::Event_RoundOver;
    // An invalid player number gives -1, which equals no seat, so every arrow goes off.
    const int turn_seat = Valid_Player(PlayerNo) ? Get_SiteNo(PlayerNo) : -1;
    for (int s = 0; s < kSeats; ++s) {
        Arrow_ary[s]->gameObject()->SetActive(!arrows_off && s == turn_seat);
        FTessaro_Player_ary[static_cast<std::size_t>(s)]->Selected(!arrows_off && s == turn_seat);
    }
    Update_Tessaro_Player_ary();
}

void TTessaro_Manger::Render_Desk_Screen() {
    for (int s = 0; s < kSeats; ++s) {
        const TDisplay_Player& d = FDisplay_Player_ary[s];
        // Only the local player's row can be picked, and only during the own turn. A redraw in
        // another state therefore also withdraws the choice.
        const bool can_select = s == 0 && FGameState == State::Event_Want_PutPa;
        for (int k = 0; k < TDesk_Plane::kHand; ++k)
            FDesk->Display_HandPa(s, k, d.HandPa_ary[k], can_select);
        FDesk->Display_PaSet0(s, d.PaSet0_Type, d.PaSet0_ary[0], d.PaSet0_ary[1], d.PaSet0_ary[2],
                              d.PaSet0_ary[3]);
        FDesk->Display_PaSet1(s, d.PaSet1_Type, d.PaSet1_ary[0], d.PaSet1_ary[1], d.PaSet1_ary[2],
                              d.PaSet1_ary[3]);
    }
    FDesk->Display_SeaPa(FSeaPa_List);
    FDesk->Display_BankPa(Chess_Idx, Chess_End);
    // A discard on display needs both a piece and a real player; otherwise no seat and no piece
    // are passed. OnCoroutine_PutPa uses this by setting PutPa to 0 once the piece has moved to
    // the sea.
    if (PutPa == 0 || !Valid_Player(PlayerNo))
        FDesk->Display_PutPa(-1, 0);
    else
        FDesk->Display_PutPa(Get_SiteNo(PlayerNo), PutPa);
}

// Voice numbers index the set: 0 to 13 name the faces 1 to 14, and 14 onward announce claims, wins
// and ready. A number outside the set stays silent.
void TTessaro_Manger::Play_Player_Voice(int player_no, int voice_no) {
    if (!Valid_Player(player_no)) {
        engine::Debug::Log("Play_Player_Voice: player " + std::to_string(player_no) + " is not at the table");
        return;
    }
    const int avatar = Table().Player_List[static_cast<std::size_t>(player_no)].AvatarNo;
    // Any AvatarNo outside 1 to 5, such as a person's 0, uses set 0.
    const auto& set = Player_AudioClip_ary[static_cast<std::size_t>(avatar >= 1 && avatar <= 5 ? avatar : 0)];
    if (voice_no < 0 || static_cast<std::size_t>(voice_no) >= set.size())
        return;
    THelper::PlaySound(TClient::Instance().Save_Report_Voice() ? set[static_cast<std::size_t>(voice_no)]
                                                               : GetPa_AudioClip);
}

void TTessaro_Manger::Display_Pa_Info(int player_no, int number) {
    // Banner 0 uses voice 14 and banners 1 to 6 use 15 to 20; any other number falls back to 14.
    // With spoken reports switched off, the plain draw sound stands in.
    if (TClient::Instance().Save_Report_Voice())
        Play_Player_Voice(player_no, number >= 1 && number <= 6 ? 14 + number : 14);
    else
        THelper::PlaySound(GetPa_AudioClip);
    if (Valid_Player(player_no))
        FPa_Info_ary[static_cast<std::size_t>(Get_SiteNo(player_no))]->Show(number);
}

// ---- The menu and the hand ------------------------------------------------------------------------------

bool TTessaro_Manger::Menu_Shown() const {
    // Looks at the buttons rather than at the Pa_Menu panel, and leaves out the back and AI
    // buttons, which are not part of a menu.
    for (engine::Button* b : {Eat_Button, Pon_Button, Gun_Button, AGun_Button, GMo_Button, Hu_Button,
                              TenPa_Button, Cancel_Button})
        if (b->gameObject()->activeSelf())
            return true;
    return false;
}

// With true the turn or claim is over: the clock goes to 0 and the bar and hint vanish. With false
// only the buttons go; the clock runs on and the hint appears, because the player still has to
// pick a piece from the hand.
void TTessaro_Manger::Pa_Menu_Off(bool timebar_off) {
    for (engine::Button* b : {Eat_Button, Pon_Button, Gun_Button, AGun_Button, GMo_Button, Hu_Button,
                              TenPa_Button, Cancel_Button})
        b->gameObject()->SetActive(false);
    if (timebar_off) {
        // A zero clock is what makes OnClick_HandPa refuse any further click.
        FTimeOut = 0;
        Timer_Bar->gameObject()->SetActive(false);
        SelectPa_Info_Image->gameObject()->SetActive(false);
        FDesk->Set_Player0_HandPa_Interactable();
    } else {
        SelectPa_Info_Image->gameObject()->SetActive(true);
    }
    Pa_Menu->SetActive(false);
}

void TTessaro_Manger::Open_Menu(bool own_turn) {
    const TTessaro_Client& table = Table();
    // A new clock starts for every menu, with the seconds the service gave.
    FTimeOut = table.TimeOut;
    Timer_Bar->gameObject()->SetActive(true);
    if (own_turn) {
        // Choices left from an earlier turn are dropped, so that the next click on the hand is a
        // plain discard unless a button says otherwise.
        FSelectPa_AGun = false;
        FSelectPa_Ten = false;
        // With nothing to declare no button is shown, and the hand can be clicked at once.
        if (!table.Is_Have_Menu()) {
            SelectPa_Info_Image->gameObject()->SetActive(true);
            return;
        }
        if (table.Can_GMo)
            THelper::PlaySound(Can_Hu_AudioClip);
        // Ready is offered only on the own turn, because it is sent together with a discard.
        TenPa_Button->gameObject()->SetActive(table.Can_TenPa);
    } else if (table.Can_Hu) {
        THelper::PlaySound(Can_Hu_AudioClip);
    }
    AGun_Button->gameObject()->SetActive(table.Can_AGun);
    Gun_Button->gameObject()->SetActive(table.Can_Gun);
    GMo_Button->gameObject()->SetActive(table.Can_GMo);
    Eat_Button->gameObject()->SetActive(table.Can_Eat);
    Pon_Button->gameObject()->SetActive(table.Can_Pon);
    Hu_Button->gameObject()->SetActive(table.Can_Hu);
    Cancel_Button->gameObject()->SetActive(true);
    // While buttons are up the hand refuses clicks, so the hint to pick a piece is hidden.
    SelectPa_Info_Image->gameObject()->SetActive(false);
    Pa_Menu->SetAsLastSibling();
    Pa_Menu->SetActive(true);
}

namespace {

// Two faces that each have all four copies in the hand: the player must say which four.
bool Two_Fours(const std::array<int, 8>& hand) {
    // Empty slots (0) and face-down pieces (-1) are not counted. A hand of 3, 3, 3, 3, 7, 7, 7, 7
    // gives two faces with four copies and returns true; a single four returns false.
    std::map<int, int> counts;
    for (int code : hand)
        if (code > 0)
            ++counts[code];
    return std::count_if(counts.begin(), counts.end(), [](const auto& c) { return c.second == 4; }) >= 2;
}

} // namespace

// Back and AI work in every state. The remaining buttons are read according to FGameState, so the
// same button can act differently on the own turn and in a claim menu; a button that does not fit
// the state does nothing.
void TTessaro_Manger::ButtonOnClick(engine::Button* button) {
    TTessaro_Client& table = Table();
    if (button == Back_Button) {
        Ask_Leave();
        return;
    }
    if (button == AI_Button) {
        // When automatic play is about to be switched on during a choice, the open menu is closed,
        // since the player will not answer it.
        if (!table.Get_AI_Flag() &&
            (FGameState == State::Event_Menu || FGameState == State::Event_Want_PutPa))
            Pa_Menu_Off(true);
        table.Req_Set_AI();
        return;
    }
    if (FGameState == State::Event_Want_PutPa) {
        const TUser* owner = TUsers::Instance().Owner();
        const TCmd_Player* me = owner ? table.Get_Cmd_Player(owner->Id) : nullptr;
        if (button == Cancel_Button) {
            // For a player who has declared ready, cancelling is sent to the service and ends the
            // choice. For anyone else it only removes the buttons: a discard is still owed, so the
            // clock keeps running.
            if (me && me->TenPa) {
                table.Req_Cancel();
                Pa_Menu_Off(true);
            } else {
                Pa_Menu_Off(false);
            }
        } else if (button == GMo_Button) {
            Pa_Menu_Off(true);
            table.Req_GMo();
        } else if (button == AGun_Button) {
            // With two possible fours the next click on the hand names the one that is meant.
            // Otherwise code 0 leaves the choice to the server.
            if (Two_Fours(FDisplay_Player_ary[0].HandPa_ary)) {
                FSelectPa_AGun = true;
                Pa_Menu_Off(false);
            } else {
                Pa_Menu_Off(true);
                table.Req_AGun(0);
            }
        } else if (button == Gun_Button) {
            Pa_Menu_Off(true);
            table.Req_Gun();
        } else if (button == TenPa_Button) {
            // Nothing is sent yet. The flag travels with the discard that the player picks next.
            FSelectPa_Ten = true;
            Pa_Menu_Off(false);
        }
        return;
    }
    // Here every answer, including a refusal, goes to the service and ends the clock, because no
    // piece from the hand has to follow.
    if (FGameState == State::Event_Menu) {
        if (button == Cancel_Button) {
            Pa_Menu_Off(true);
            table.Req_Cancel();
        } else if (button == Eat_Button) {
            Pa_Menu_Off(true);
            table.Req_Eat();
        } else if (button == Pon_Button) {
            Pa_Menu_Off(true);
            table.Req_Pon();
        } else if (button == Gun_Button) {
            Pa_Menu_Off(true);
            table.Req_Gun();
        } else if (button == Hu_Button) {
            Pa_Menu_Off(true);
            table.Req_Hu();
        }
        return;
    }
    // OnState leaves the claim menu open when another player wins on the same discard. In that
    // state only the win button still has an effect.
    if (FGameState == State::Event_Hu && button == Hu_Button) {
        Pa_Menu_Off(true);
        table.Req_Hu();
    }
}

// A click counts only while the clock runs, no menu button is showing and it is the own turn.
void TTessaro_Manger::OnClick_HandPa(int slot) {
    if (FTimeOut <= 0) {
        engine::Debug::Log("TimeOut:" + std::to_string(FTimeOut));
        return;
    }
    if (Menu_Shown() || FGameState != State::Event_Want_PutPa) {
        engine::Debug::Log("GameState:" + std::string(State_Name(FGameState)));
        return;
    }
    if (slot < 0 || slot >= TDesk_Plane::kHand)
        return;
    auto& hand = FDisplay_Player_ary[0].HandPa_ary;
    const int code = hand[static_cast<std::size_t>(slot)];
    // A concealed four sends only its code; the hand stays as it is until the service reports the
    // new table.
    if (FSelectPa_AGun) {
        Table().Req_AGun(code);
    } else {
        // The discarded piece is taken out of the display copy at once, so the player sees it
        // leave before the service's report replaces the whole hand.
        Table().Req_PutPa(code, FSelectPa_Ten);
        hand[static_cast<std::size_t>(slot)] = 0;
        Render_Desk_Screen();
    }
    // Setting the clock to 0 also keeps a second click from sending another piece in the same
    // turn.
    Pa_Menu_Off(true);
}

// Start only sends a request; the screen changes when Event_Start_Game arrives. Exit leaves at
// once, without the question that the back button asks.
void TTessaro_Manger::OnClick_TWait_Join_Window(engine::Button* button) {
    TWait_Join_Window* window = TWait_Join_Window::Instance();
    if (button == window->Start_Button)
        Table().Req_Start_Game();
    else if (button == window->Exit_Button)
        Next(TGameState::Req_Exit);
}

// ---- Sequences ------------------------------------------------------------------------------------------

engine::Sequence TTessaro_Manger::OnCoroutine_Enter_Room() {
    RoomId_Text->text = "房間號碼:" + std::to_string(TClient::Instance().Room_Id);
    TBusy_Window::Off();
    TPlay_Game_Window::Instance()->Show();
    // This window stays until a later state closes it: the waiting room, a round start, or play
    // already under way.
    TWaiting_Info_Window::Instance()->Show();
    Pa_Menu_Off(true);
    co_await engine::NextFrame();
}

engine::Sequence TTessaro_Manger::OnCoroutine_Start_Round() {
    THelper::StopMusic();
    // The next track is chosen per round. The silence lasts through the deal, because Keep_Music
    // starts again only from Event_GetPa on.
    ++Bgm_No;
    FPlayer_TenPa_Music = false;
    FSeaPa_List.clear();
    // Equal positions leave no pieces between the front and the back of the wall, so the table is
    // bare during the title and the dice.
    Chess_End = Chess_Idx = TDesk_Plane::kWall;
    for (auto& d : FDisplay_Player_ary) {
        d.HandPa_ary.fill(0);
        d.PaSet0_Type = d.PaSet1_Type = 0;
    }
    PutPa = 0;
    Render_Desk_Screen();
    co_await OnCoroutine_Round_Title_And_Dice();
    const int first = Table().PlayerNo;
    // Brings over seats, panels and melds for the new round. The wall and the hands it also copied
    // are reset just below, because the deal builds them up step by step.
    Update_Display_Player();
    Chess_Idx = 0;
    Chess_End = TDesk_Plane::kWall;
    for (auto& d : FDisplay_Player_ary)
        d.HandPa_ary.fill(0);
    // Each seat gets four pieces in the first pass (slots 0 to 3) and three in the second (slots 4
    // to 6), seven in all, and Chess_Idx moves on by the same number. With four seats the deal
    // ends at 28.
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < kSeats; ++j) {
            // Dealing starts at the player named by the message and goes round: with four seats
            // and first = 2, the order is 2, 3, 0, 1.
            const int p = ((first + j) % kSeats + kSeats) % kSeats;
            if (!Valid_Player(p))
                continue;
            const std::vector<int> hand = Codes(Table().Player_List[static_cast<std::size_t>(p)].HandPa_ary);
            auto& d = Get_Display_Player(p).HandPa_ary;
            // A hand shorter than expected yields empty slots instead of a read past its end.
            auto code = [&hand](std::size_t i) { return i < hand.size() ? hand[i] : 0; };
            for (std::size_t i = 4 * pass; i < 4 * static_cast<std::size_t>(pass) + 3; ++i)
                d[i] = code(i);
            Chess_Idx += 3;
            if (pass == 0) {
                d[3] = code(3);
                Chess_Idx += 1;
            } else {
                d[7] = 0;
            }
            Render_Desk_Screen();
            THelper::PlaySound(GetPa_AudioClip);
            co_await engine::Wait(0.1f);
        }
    }
    // The own hand is turned face down for half a second, then shown again face up and sorted.
    for (int& code : FDisplay_Player_ary[0].HandPa_ary)
        if (code != 0)
            code = -1;
    THelper::PlaySound(GetPa_AudioClip);
    Render_Desk_Screen();
    co_await engine::Wait(0.5f);
    const TUser* owner = TUsers::Instance().Owner();
    const TCmd_Player* me = owner ? Table().Get_Cmd_Player(owner->Id) : nullptr;
    // An onlooker sees the hand of player 0, who sits at seat 0 because Get_SiteNo falls back to
    // the same player.
    if (!me && !Table().Player_List.empty())
        me = &Table().Player_List[0];
    auto& own = FDisplay_Player_ary[0].HandPa_ary;
    own.fill(0);
    if (me) {
        const std::vector<int> hand = Codes(me->HandPa_ary);
        for (std::size_t k = 0; k < std::min<std::size_t>(hand.size(), own.size()); ++k)
            own[k] = hand[k];
    }
    // Only the first seven slots are sorted; slot 7 is kept for a drawn piece. Empty slots go to
    // the end: 5, 0, 2 becomes 2, 5, 0.
    std::sort(own.begin(), own.begin() + 7, [](int a, int b) { return a != 0 && (b == 0 || a < b); });
    THelper::PlaySound(GetPa_AudioClip);
    Render_Desk_Screen();
    co_await engine::Wait(0.5f);
}

// Serves draws from both ends of the wall, as the message already holds the resulting hand and
// wall positions.
engine::Sequence TTessaro_Manger::OnCoroutine_GetPa() {
    Update_Display_Player();
    THelper::PlaySound(GetPa_AudioClip);
    Render_Desk_Screen();
    co_await engine::NextFrame();
}

// The turn message itself carries no hands, so the copy shows what the client's player list holds.
// Drawing in this state is also what makes the own pieces selectable.
engine::Sequence TTessaro_Manger::OnCoroutine_Want_PutPa() {
    Update_Display_Player();
    Render_Desk_Screen();
    Open_Menu(true);
    co_await engine::NextFrame();
}

engine::Sequence TTessaro_Manger::OnCoroutine_PutPa() {
    // Read from the client because the member PlayerNo still names the previous player until
    // Update_Display_Player runs below.
    const int discarder = Table().PlayerNo;
    if (Table().TenPa) {
        // The ready flag and its music first, so a draw that comes during the wait keeps them.
        Display_Pa_Info(discarder, 6);
        // A second ready declaration in the same round does not start the track again.
        if (!FPlayer_TenPa_Music) {
            FPlayer_TenPa_Music = true;
            THelper::PlayMusic(Tenpa_Track(), 0, 0, false);
        }
        co_await engine::Wait(1.5f);
    }
    Update_Display_Player();
    // Taken right after the copy, so a different count after the wait means that another state has
    // copied the sea since.
    const int generation = FSea_Generation;
    int remembered = 0;
    // The newest discard is last in the sea. It is held back for half a second while the piece is
    // shown in front of its player; 0 means there was nothing to hold back.
    if (!FSeaPa_List.empty()) {
        remembered = FSeaPa_List.back();
        FSeaPa_List.pop_back();
    }
    // Faces 1 to 14 use voices 0 to 13. A PutPa of 0 gives -1, which Play_Player_Voice ignores.
    Play_Player_Voice(PlayerNo, PutPa - 1);
    Render_Desk_Screen();
    co_await engine::Wait(0.5f);
    PutPa = 0;
    THelper::PlaySound(PutPa_AudioClip);
    // A claim that copied the sea meanwhile shows it as it is now: the piece is not put back twice.
    if (remembered != 0 && generation == FSea_Generation)
        FSeaPa_List.push_back(remembered);
    Render_Desk_Screen();
    co_await engine::NextFrame();
}

// The copy comes first because the banner needs the claiming player's number. The desk itself
// changes only after half a second, so the announcement precedes the new meld.
engine::Sequence TTessaro_Manger::OnCoroutine_Claim(int banner) {
    Update_Display_Player();
    Display_Pa_Info(PlayerNo, banner);
    co_await engine::Wait(0.5f);
    THelper::PlaySound(GetPa_AudioClip);
    Render_Desk_Screen();
    co_await engine::NextFrame();
}

// Keep_Music skips both win states, so the music stopped here stays off until a later state starts
// it.
engine::Sequence TTessaro_Manger::OnCoroutine_Win(bool self_drawn) {
    Update_Display_Player();
    if (!self_drawn)
        THelper::StopMusic();
    Display_Pa_Info(PlayerNo, self_drawn ? 5 : 4);
    if (self_drawn)
        THelper::StopMusic();
    THelper::PlaySound(GetPa_AudioClip);
    co_await engine::Wait(0.5f);
    THelper::PlaySound(self_drawn ? GMo_AudioClip : Hu_AudioClip);
    Render_Desk_Screen();
    co_await engine::NextFrame();
}

engine::Sequence TTessaro_Manger::OnCoroutine_Menu() {
    // A discard entered in the same frame as its menu is still shown.
    if (Table().PutPa != 0) {
        // If the discard's own sequence is still in its wait, this copy raises FSea_Generation,
        // and that sequence will not add the piece a second time.
        Update_Display_Player();
        Render_Desk_Screen();
    }
    Open_Menu(false);
    co_await engine::NextFrame();
}

engine::Sequence TTessaro_Manger::OnCoroutine_RoundOver(std::vector<TCmd_Player> players) {
    THelper::PlayMusic(kRound_Over_Music, 0, 0, false);
    Update_Display_Player();
    // The revealed hands are drawn at once.
    Render_Desk_Screen();
    // Leaves a second to look at the revealed hands before the scoring covers them.
    co_await engine::Wait(1);
    co_await OnCoroutine_Scoring(std::move(players));
    co_await engine::NextFrame();
}

// ---- The people at the table ----------------------------------------------------------------------------

void TTessaro_Manger::Start_People_Windows_Off() {
    engine::GameObject* canvas = gameObject()->parent();
    // Direct children, found whether shown or not.
    auto part = [canvas]<class T>(const std::string& name, T*& out) {
        // A missing object and a missing component both end in the same exception, which names the
        // part, so a wrongly built scene fails at the start rather than in the middle of a round.
        engine::GameObject* object = canvas->FindChild(name);
        out = object ? object->GetComponent<T>() : nullptr;
        if (!out)
            throw engine::MissingObjectError("Canvas Child " + name + "(game object) is null !!!");
    };
    for (int s = 0; s < kSeats; ++s)
        part(TTessaro_Player::Seat_Name(s), FTessaro_Player_ary[static_cast<std::size_t>(s)]);
    part(std::string(TRound_Info_Text::kName), FRound_Info_Text);
    Show_Chip_AudioClip = engine::Resources::LoadAudioClip("Sound/Chips");
    FRound_Info_Text->Hide(false);
    TStart_Game_Window::Off();
    THuTai_Window::Off();
    TFeeling_Window::Off();
    TPlayer_Window::Off();
    TPlayer_Owner_Window::Off();
    Init_Tessaro_Player_ary();
}

void TTessaro_Manger::Init_Tessaro_Player_ary() {
    for (TTessaro_Player* seat : FTessaro_Player_ary) {
        // An id of -1 marks a panel without a user.
        seat->UId = -1;
        seat->Hiden();
    }
}

void TTessaro_Manger::Update_Tessaro_Player_ary() {
    const TTessaro_Client& table = Table();
    const std::size_t players = std::min<std::size_t>(table.Player_List.size(), kSeats);
    for (std::size_t p = 0; p < players; ++p) {
        const TCmd_Player& player = table.Player_List[p];
        // Ids of 0 or less are not looked up. A null user is passed on to the panel, as happens
        // for computer players.
        const TUser* user = player.Id > 0 ? TUsers::Instance().Get(player.Id) : nullptr;
        TTessaro_Player* seat =
            FTessaro_Player_ary[static_cast<std::size_t>(Get_SiteNo(static_cast<int>(p)))];
        // The banker is compared by player number, before any conversion to seats.
        seat->Update(user, player, static_cast<int>(p) == table.BankerNo(), table.Banker_CC, true);
    }
}

// The result can be null, for instance for an onlooker who chats, so callers check it before use.
TTessaro_Player* TTessaro_Manger::Get_Tessaro_Player_UId(int uid) const {
    return TTessaro_Player::Seat_Of_User(uid);
}

// A chat event counts as handled even when its sender has no seat; returning true keeps it away
// from the table states.
bool TTessaro_Manger::Route_People_Event(const TEventArgs& e) {
    switch (e.ID) {
    case IDs::Event_Chat_Text:
        if (TTessaro_Player* seat = Get_Tessaro_Player_UId(e.Get<int>("UId")))
            seat->Display_Chat(e.Get<std::string>("Text").value_or(""));
        return true;
    case IDs::Event_Chat_Feeling:
        if (TTessaro_Player* seat = Get_Tessaro_Player_UId(e.Get<int>("UId")))
            seat->Display_Feeling(e.Get<int>("Image_No"));
        return true;
    case IDs::Event_Chat_ToFeeling: {
        const TTessaro_Player* from = Get_Tessaro_Player_UId(e.Get<int>("From_UId"));
        const TTessaro_Player* to = Get_Tessaro_Player_UId(e.Get<int>("To_UId"));
        TToFeeling_Image* layer = TToFeeling_Image::Instance();
        // The picture flies from one panel to another, so both people must be seated; otherwise
        // nothing is shown.
        if (from && to && layer)
            layer->Show(from->ProFile_Position(), to->ProFile_Position(), e.Get<int>("Image_No"));
        return true;
    }
    case IDs::Event_Chat_Voice: {
        const TUser* user = e.Get<TUser>("User");
        if (TTessaro_Player* seat = user ? Get_Tessaro_Player_UId(user->Id) : nullptr)
            seat->Play_Voice(e.Get<std::string>("Voice_Url").value_or(""));
        return true;
    }
    default:
        return false;
    }
}

engine::Sequence TTessaro_Manger::OnCoroutine_Round_Title_And_Dice() {
    FRound_Info_Text->Show_Start_Round(Table().Round);
    co_await engine::Wait(1);
    FRound_Info_Text->Hide(true);
    // Without a cup or dice no throw is shown, but the wait below still runs, so the deal begins
    // at the same time either way.
    if (TDiceCup* cup = TDiceCup::Instance(); cup && Table().Dice_ary)
        cup->Show(*Table().Dice_ary);
    co_await engine::Wait(3);
}

engine::Sequence TTessaro_Manger::OnCoroutine_Scoring(std::vector<TCmd_Player> players) {
    const bool won =
        std::any_of(players.begin(), players.end(), [](const TCmd_Player& p) { return p.Winner; });
    // A round without a winner shows only its text: there are no points to list and no chips to
    // move.
    if (!won) {
        FRound_Info_Text->Show_Round_Over();
        co_return;
    }
    // Scores and chips wait until the listing has finished.
    co_await THuTai_Window::Instance()->Listing(players);
    const int count = std::min<int>(static_cast<int>(players.size()), kSeats);
    for (int p = 0; p < count; ++p)
        FTessaro_Player_ary[static_cast<std::size_t>(Get_SiteNo(p))]->Display_Add_Score(
            players[static_cast<std::size_t>(p)].Score);
    // Every paying player sends chips to every winner with a positive score. If player 1 pays and
    // players 0 and 2 won 300 and 100, two flights start from player 1, with 300 and 100.
    for (int payer = 0; payer < count; ++payer) {
        if (!players[static_cast<std::size_t>(payer)].Loster)
            continue;
        for (int winner = 0; winner < count; ++winner) {
            const TCmd_Player& w = players[static_cast<std::size_t>(winner)];
            if (w.Winner && w.Score > 0)
                Display_Chip_Anim(payer, winner, w.Score);
        }
    }
    // One sound serves all the flights, which were started together in the loop above.
    THelper::PlaySound(Show_Chip_AudioClip);
    co_await engine::Wait(1);
}

// Takes player numbers, not seats; the conversion happens inside, so callers must not apply
// Get_SiteNo first.
void TTessaro_Manger::Display_Chip_Anim(int from_player, int to_player, int amount) {
    const auto seat_point = [this](int player) {
        // The chips fly between the seat panels, where the players see their chips.
        const engine::Vec3 at =
            FTessaro_Player_ary[static_cast<std::size_t>(Get_SiteNo(player))]->ProFile_Position();
        return engine::Vec2{at.x, at.y};
    };
    TChip_Transfer::Display_Chip_Anim(*FDesk->Content()->gameObject(), seat_point(from_player),
                                      seat_point(to_player), amount);
}
