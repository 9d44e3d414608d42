#pragma once

#include "engine/AudioClip.h"
#include "engine/Weak.h"
#include "shell/TScene_Controller.h"
#include "shell/TScene_Singleton.h"

#include <string>

namespace engine {
struct GameAccount;
}

// The title controller's states.
enum class TTitle_GameState : int {
    None = 0,
    Ret_Connected = 1,
    Ret_Discounted = 2,
    Ret_Login = 3,
    Req_Connect_Server = 4,
    Ret_Connect_Server_Err = 5,
    Req_Login_Window = 6,
};

// The controller of the title scene, the scene the app starts in and comes
// back to from the table: it puts the scene's windows into a known state,
// signs in as a guest or with the game-services account, shows the
// lost-connection dialog, opens the title window once signed in, asks before
// the app is left and pumps the session once per frame. A component of the
// scene object "Title_Manger".
class TTitle_Manger : public TScene_Controller<TTitle_GameState>, public TScene_Singleton<TTitle_Manger> {
public:
    using TGameState = TTitle_GameState;
    static constexpr const char* kObject_Name = "Title_Manger";
    // A connection attempt still open after this many seconds is given up.
    static constexpr float kConnect_Time_Out = 10;
    static constexpr const char* kExit_Question = "離開遊戲?";

    using TScene_Singleton::Instance;
    using TScene_Singleton::Is_Active;
    using TScene_Singleton::Off;
    void Hide();

    engine::AudioClipPtr Click_AudioClip;

    // The login window's buttons.
    void OnGuest_Login();
    void OnGooglePlay_Login();
    // The game-services layer's answer to a sign-in.
    void LoginResult(bool success);

    std::string_view State_Name(TGameState state) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnEventArgs(const TEventArgs& e) override;
    void OnState(TGameState state) override;
    void OnFrame() override;

private:
    void Switch_Windows_Off();
    void Account_Step();
    void Copy_Account(const engine::GameAccount& account);
    void Enter_Connect_Server();
    void Watch_Connect();
    void Stop_Watch_Connect();
    void Ask_Exit();
    void Show_Login_Refused(const std::string& message);
    void Show_Logout();

    engine::SequenceId FConnect_Watch = 0;
};
