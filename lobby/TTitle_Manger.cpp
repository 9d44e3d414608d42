/*
 * Runs the title scene from start-up to a logged-in lobby, as a chain of states. Start shows the
 * title window, shows the login window or goes straight to the account step, depending on the
 * session and its binding. Login choices and platform answers move the chain on through Next, and
 * OnState does the work of each state. Network events pass OnEventArgs, which settles refused
 * logins and logouts itself and gives the rest to Route_Session_Event. Connecting is guarded by a
 * timer that must be stopped once an outcome is known.
 */
#include "lobby/TTitle_Manger.h"

#include "engine/Ads.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TTitle_Window.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "shell/TAD_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/THowToPlay_Window.h"
#include "shell/TLogin_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TMoreGame_Button.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TRate_Button.h"

using IDs = TEventArgs::IDs;

namespace {

// The ad unit ids come from the config file.
engine::Ads::Ids Ad_Ids() {
    const auto& settings = TClient_Config::Current().File_Settings;
    auto value = [&](const char* key) {
        const auto found = settings.find(key);
        // A key missing from the config gives an empty id.
        return found != settings.end() ? found->second : std::string();
    };
    // The order must follow the fields of engine::Ads::Ids; all three are strings, so a swap would
    // still compile.
    return {value("ad_banner_id"), value("ad_interstitial_id"), value("ad_rewarded_video_id")};
}

} // namespace

void TTitle_Manger::Hide() {
    gameObject()->SetActive(false);
}

std::string_view TTitle_Manger::State_Name(TGameState state) const {
    // Indexed by the numeric value of the state, so the order must match TGameState. Seven names
    // cover the values 0 to 6; 7 gives "?", and so does a negative value, which the cast turns
    // into a huge index.
    static constexpr std::string_view names[] = {"None",
                                                 "Ret_Connected",
                                                 "Ret_Discounted",
                                                 "Ret_Login",
                                                 "Req_Connect_Server",
                                                 "Ret_Connect_Server_Err",
                                                 "Req_Login_Window"};
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? names[index] : "?";
}

void TTitle_Manger::Awake() {
    Remember(this);
}

void TTitle_Manger::OnDestroy() {
    Forget(this);
    TScene_Controller::OnDestroy();
}

void TTitle_Manger::Start() {
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    if (!engine::Ads::Initialized())
        THelper::Initialize_ADS(Ad_Ids());
    // Must precede the branches below, or it would hide the window they have just shown.
    // Subscribing also comes before them, so that no event of a connection started there is
    // missed.
    Switch_Windows_Off();
    Subscribe_Events();
    TClient& client = TClient::Instance();
    // A session that is still connected needs no second login.
    if (client.IsConnected()) {
        TTitle_Window::Instance()->Show();
        return;
    }
    // Only a player bound to Google Play skips the login window; anyone else has to choose a way
    // in.
    if (client.Binding_Type() != TClient::GooglePlay) {
        TLogin_Window::Instance()->Show();
        return;
    }
    Account_Step();
}

void TTitle_Manger::Switch_Windows_Off() {
    TAD_Image::Off();
    TTitle_Window::Off();
    TMessage_Window::Off();
    THowToPlay_Window::Off();
    TBusy_Window::Off();
    TFader_Image::Off();
    TOptions_Window::Off();
    TNoService_Window::Off();
    TMoreGame_Button::Off();
    TRate_Button::Off();
    TDiscount_Window::Off();
    TLeaderBoard_Window::Off();
    TLogin_Window::Off();
}

void TTitle_Manger::OnGuest_Login() {
    Next(TGameState::Req_Connect_Server);
}

void TTitle_Manger::OnGooglePlay_Login() {
    // Stays up while the platform answers; a failed sign-in takes it down in the Req_Login_Window
    // state.
    TBusy_Window::Instance()->Show();
    Account_Step();
}

// Leads to the connect state by two ways: at once when the platform already has a signed-in
// player, otherwise through LoginResult when the sign-in answers. If the platform gives no
// account, the client's account fields keep their values and the connection goes ahead.
void TTitle_Manger::Account_Step() {
    if (engine::Platform::IsSignedIn()) {
        if (auto account = engine::Platform::SignedInAccount())
            Copy_Account(*account);
        Next(TGameState::Req_Connect_Server);
        return;
    }
    // The answer may come after this scene is gone; the weak pointer then turns it into nothing.
    engine::Weak<TTitle_Manger> self(this);
    engine::Platform::SignIn([self](bool ok) {
        if (auto* controller = self.get())
            controller->LoginResult(ok);
    });
}

void TTitle_Manger::LoginResult(bool success) {
    engine::Debug::Log(std::string("Login success: ") + (success ? "True" : "False"));
    if (!success) {
        Next(TGameState::Req_Login_Window);
        return;
    }
    // Binding and account are set before the connect state, because the login request goes out as
    // soon as the connection stands. The stored binding also lets a later Start skip the login
    // window.
    TClient::Instance().Binding_Type(TClient::GooglePlay);
    if (auto account = engine::Platform::SignedInAccount())
        Copy_Account(*account);
    Next(TGameState::Req_Connect_Server);
}

void TTitle_Manger::Copy_Account(const engine::GameAccount& account) {
    TClient& client = TClient::Instance();
    client.Binding_Account = account.id;
    client.Binding_UserName = account.user_name;
    client.Binding_Picture_Url = account.picture_url;
}

void TTitle_Manger::OnEventArgs(const TEventArgs& e) {
    switch (e.ID) {
    case IDs::Ret_Connected:
    case IDs::Ret_Discounted:
        // Either outcome ends the wait, so the time-out must not fire afterwards and drop a good
        // connection or report the loss twice.
        Stop_Watch_Connect();
        break;
    case IDs::Ret_Login:
        if (e.Get<bool>("Error")) {
            Show_Login_Refused(e.Get<std::string>("Error_Message").value_or(""));
            // Returning keeps a refused login away from Route_Session_Event, so it does not go on
            // to the state that opens the title window.
            return;
        }
        break;
    case IDs::Event_Logout:
        Show_Logout();
        return;
    default:
        break;
    }
    Route_Session_Event(e);
}

void TTitle_Manger::OnState(TGameState state) {
    switch (state) {
    case TGameState::Ret_Connected:
        // A connection alone does not open the lobby: the title window waits for the Ret_Login
        // state.
        TClient::Instance().Req_Login();
        break;
    case TGameState::Ret_Discounted:
        Enter_Discounted();
        break;
    case TGameState::Ret_Login:
        TTitle_Window::Instance()->Show();
        break;
    case TGameState::Req_Connect_Server:
        Enter_Connect_Server();
        break;
    case TGameState::Req_Login_Window:
        TBusy_Window::Off();
        TLogin_Window::Instance()->Show();
        break;
    // Listed by name instead of under a default, so compilers that check enum switches can warn
    // when a state is added.
    case TGameState::None:
    case TGameState::Ret_Connect_Server_Err:
        break;
    }
}

void TTitle_Manger::Enter_Connect_Server() {
    engine::Debug::Log("TGameState.Req_Connect_Server");
    Enter_Connect(TGameState::Ret_Connect_Server_Err, TGameState::Ret_Login);
    // The timer is needed only while the attempt is still open: no connection yet and the busy
    // window still up.
    if (!TClient::Instance().IsConnected() && TBusy_Window::Is_Active())
        Watch_Connect();
}

// A connection attempt that neither completes nor fails within the time-out
// is given up, and the player gets the dialog with retry as for a failure.
void TTitle_Manger::Watch_Connect() {
    // Ends the timer of an earlier attempt, so a retry gets the full time and is not cut short by
    // the old one.
    Stop_Watch_Connect();
    engine::Weak<TTitle_Manger> self(this);
    FConnect_Watch = DelayActoin(kConnect_Time_Out, [self] {
        auto* controller = self.get();
        // The connection may have come up just before the timer fired, and the scene may be gone;
        // both leave nothing to give up.
        if (!controller || TClient::Instance().IsConnected())
            return;
        engine::Debug::Log("Connect time-out");
        // The attempt is closed before the state changes, so the retry offered there starts from a
        // closed connection.
        TClient::Instance().Discount_Server();
        controller->Next(TGameState::Ret_Discounted);
    });
}

void TTitle_Manger::Stop_Watch_Connect() {
    // 0 means no timer is set, so repeated calls do nothing.
    if (FConnect_Watch != 0) {
        StopCoroutine(FConnect_Watch);
        FConnect_Watch = 0;
    }
}

void TTitle_Manger::OnFrame() {
    // The exit question, when no window takes the back key.
    if (Take_Back_Key())
        Ask_Exit();
}

void TTitle_Manger::Ask_Exit() {
    // OK fades out into the exit scene, while Cancel only closes the dialog. Neither callback uses
    // the controller, so no weak pointer is needed.
    TMessage_Window::Instance()->Show(
        kExit_Question, "OK", [] { TFader_Image::Instance()->FaderIn(kFade_Time, kExit_Scene); }, "Cancel",
        [] { TMessage_Window::Off(); });
}

void TTitle_Manger::Show_Login_Refused(const std::string& message) {
    TBusy_Window::Off();
    engine::Weak<TTitle_Manger> self(this);
    // An empty server message falls back to the built-in text. The button leads back to the login
    // window, but only if the controller still exists when it is pressed.
    TNoService_Window::Instance()->Show(
        message.empty() ? "登入失敗，請稍後再試。" : message, "關閉",
        [self] {
            if (auto* controller = self.get())
                controller->Next(TGameState::Req_Login_Window);
        },
        "", nullptr);
}

// After the server signs the player out the session does not connect again:
// the player is told why and can only leave.
void TTitle_Manger::Show_Logout() {
    // Stopped first, so that no sequence still running can change the windows behind the notice.
    Stop_Sequences();
    TBusy_Window::Off();
    TDiscount_Window::Off();
    const std::string& message = TClient::Instance().Error_Messag;
    // The single button leads to the exit scene; the empty label and null callback leave the
    // second one without a use, so no retry is offered.
    TNoService_Window::Instance()->Show(
        message.empty() ? "您已在其他裝置登入。" : message, kLeave_Label,
        [] { TFader_Image::Instance()->FaderIn(kFade_Time, kExit_Scene); }, "", nullptr);
}
