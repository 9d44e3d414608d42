// The scene-controller base, through a small controller of its own states:
// the pending slot, the "Next:" line, delayed states, the order of entry and
// session pump, the subscription that ends with the scene, and the lost
// connection against a real loopback server.
#include "ShellFixture.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "net/TSocket.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TScene_Controller.h"
#include "support/FrameServer.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using IDs = TEventArgs::IDs;

enum class TTest_State {
    None,
    Req_Connect_Server,
    Ret_Connected,
    Ret_Discounted,
    Ret_Login,
    Ret_Connect_Server_Err,
    Walk,
    Run,
    Broken
};

// Records what it entered and what the bus delivered to it, and starts a
// long sequence on Walk so that stopping can be seen.
class TTest_Manger : public TScene_Controller<TTest_State> {
public:
    static inline std::vector<TTest_State> Entered;
    static inline std::vector<IDs> Delivered;
    static inline int Destroyed = 0;

    std::string_view State_Name(TTest_State s) const override {
        static constexpr std::string_view names[] = {
            "None",      "Req_Connect_Server",     "Ret_Connected", "Ret_Discounted",
            "Ret_Login", "Ret_Connect_Server_Err", "Walk",          "Run",
            "Broken"};
        return names[static_cast<int>(s)];
    }

    using TScene_Controller::Enter_Discounted;

protected:
    void Start() override { Subscribe_Events(); }
    void OnDestroy() override {
        ++Destroyed;
        TScene_Controller::OnDestroy();
    }
    void OnEventArgs(const TEventArgs& e) override {
        Delivered.push_back(e.ID);
        if (!Route_Session_Event(e) && e.ID == IDs::Event_PutPa)
            Next(TTest_State::Walk);
    }
    void OnState(TTest_State s) override {
        Entered.push_back(s);
        switch (s) {
        case TTest_State::Req_Connect_Server:
            Enter_Connect(TTest_State::Ret_Connect_Server_Err, TTest_State::Ret_Login);
            break;
        case TTest_State::Ret_Discounted:
            Enter_Discounted();
            break;
        case TTest_State::Walk:
            DelayActoin(60, [] {});
            break;
        case TTest_State::Broken:
            throw std::runtime_error("no such child");
        default:
            break;
        }
    }
};

// A component of a scene that hears the bus and a button of the scene, each
// through a Subscription it keeps, with handlers that capture a Weak of it.
class TListener : public engine::Component {
public:
    static inline int Heard = 0;

protected:
    void Awake() override {
        engine::Weak<TListener> self(this);
        FBus = TEventArgs::OnEventArgs().Subscribe([self](const TEventArgs&) {
            if (self)
                ++Heard;
        });
        FClick = engine::headless::Headless::Find("Far_Button")
                     ->GetComponent<engine::Button>()
                     ->onClick.Subscribe([self] {
                         if (self)
                             ++Heard;
                     });
    }

private:
    engine::Subscription FBus;
    engine::Subscription FClick;
};

class ControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TTest_Manger::Entered.clear();
        TTest_Manger::Delivered.clear();
        TTest_Manger::Destroyed = 0;
        TEventArgs::EventQueue().clear();
        std::ofstream(folder / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder;
        flags.Port = std::to_string(server.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
        engine::SceneManager::Register("Controlled", [](GameObject& canvas) {
            GameObject::Create("Test_Manger", &canvas)->AddComponent<TTest_Manger>();
            GameObject* button = GameObject::Create("Far_Button", &canvas);
            button->AddComponent<engine::Image>();
            button->AddComponent<engine::Button>();
        });
        engine::SceneManager::Register("ExitGame", [](GameObject&) {});
        engine::SceneManager::LoadScene("Controlled");
        H::Step();
        controller = H::Find("Test_Manger")->GetComponent<TTest_Manger>();
    }

    void TearDown() override {
        TClient::Instance().Discount_Server();
        H::Step();
        TEventArgs::EventQueue().clear();
        ShellTest::TearDown();
    }

    static void Raise(IDs id) { TEventArgs::EventQueue().emplace_back(id); }

    test_support::FrameServer server;
    TTest_Manger* controller = nullptr;
};

using States = std::vector<TTest_State>;

TEST_F(ControllerTest, OneStateAFrameTheLastNextWinsAndEachIsLogged) {
    test_support::LogCapture log;
    controller->Next(TTest_State::Walk);
    controller->Next(TTest_State::Run); // overwrites the pending Walk
    EXPECT_TRUE(TTest_Manger::Entered.empty());
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered, States{TTest_State::Run});
    EXPECT_EQ(controller->GameState(), TTest_State::Run);
    EXPECT_EQ(controller->Next_GameState(), TTest_State::None);
    EXPECT_TRUE(log.Contains("Next:Run"));
    EXPECT_FALSE(log.Contains("Next:Walk"));
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered.size(), 1u); // nothing pending, nothing entered
}

TEST_F(ControllerTest, AStepThatThrowsIsLoggedAndTheControllerGoesOn) {
    test_support::LogCapture log;
    controller->Next(TTest_State::Broken);
    H::Step();
    controller->Next(TTest_State::Broken);
    H::Step();
    EXPECT_EQ(log.Count("Fault: the controller on Canvas/Test_Manger threw in entering a state: no such "
                        "child; it goes on"),
              1u);
    EXPECT_TRUE(controller->enabled());
    Raise(IDs::Event_PutPa); // the session is still pumped and the next state entered
    H::Step();
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered.back(), TTest_State::Walk);
}

TEST_F(ControllerTest, ADelayedNextIsPendingOnlyOnceItsTimeIsUp) {
    controller->Next(TTest_State::Run, 0.5f);
    H::RunFor(0.45);
    EXPECT_TRUE(TTest_Manger::Entered.empty());
    H::RunFor(0.1);
    EXPECT_EQ(TTest_Manger::Entered, States{TTest_State::Run});
}

TEST_F(ControllerTest, AnEventOfOneFrameIsEnteredAtTheStartOfTheNext) {
    // Two events in one frame: both are delivered, only the last one's state is entered.
    Raise(IDs::Event_PutPa);
    Raise(IDs::Ret_Test);
    TEventArgs login(IDs::Ret_Login);
    login.Add("Error", false);
    TEventArgs::EventQueue().push_back(login);
    H::Step(); // the pump at the end of this frame delivers them
    EXPECT_EQ(TTest_Manger::Delivered, (std::vector<IDs>{IDs::Event_PutPa, IDs::Ret_Test, IDs::Ret_Login}));
    EXPECT_TRUE(TTest_Manger::Entered.empty());
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered, States{TTest_State::Ret_Login});

    // A sign-in reply with its error set is not entered.
    TEventArgs refused(IDs::Ret_Login);
    refused.Add("Error", true);
    TEventArgs::EventQueue().push_back(refused);
    H::Step();
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered.size(), 1u);
}

TEST_F(ControllerTest, TheSubscriptionEndsWithTheScene) {
    engine::SceneManager::Register("Other", [](GameObject&) {});
    engine::SceneManager::LoadScene("Other");
    H::Step();
    ASSERT_EQ(TTest_Manger::Destroyed, 1);
    EXPECT_TRUE(TEventArgs::OnEventArgs().Empty());
    Raise(IDs::Event_PutPa);
    TClient::Instance().Update();
    EXPECT_TRUE(TTest_Manger::Delivered.empty());
}

TEST_F(ControllerTest, ASubscriberGoesWithItsDestroyedComponent) {
    TListener::Heard = 0;
    GameObject* listener = GameObject::Create("Listener", Canvas());
    listener->AddComponent<TListener>();
    engine::Button* button = H::Find("Far_Button")->GetComponent<engine::Button>();
    const std::size_t clicks = button->onClick.ListenerCount();
    const std::size_t bus = TEventArgs::OnEventArgs().ListenerCount();
    Raise(IDs::Ret_Test);
    H::Click("Far_Button");
    H::Step();
    EXPECT_EQ(TListener::Heard, 2);

    GameObject::Destroy(listener);
    H::Step();
    EXPECT_EQ(button->onClick.ListenerCount(), clicks - 1);
    EXPECT_EQ(TEventArgs::OnEventArgs().ListenerCount(), bus - 1);
    Raise(IDs::Ret_Test);
    H::Click("Far_Button");
    H::Step();
    EXPECT_EQ(TListener::Heard, 2);
    EXPECT_EQ(TTest_Manger::Delivered.size(), 2u); // the controller still hears the bus
}

bool Entered_Last(TTest_State s) {
    return !TTest_Manger::Entered.empty() && TTest_Manger::Entered.back() == s;
}

TEST_F(ControllerTest, ALostConnectionStopsTheSequencesAndOffersRetryAndLeave) {
    // Connecting shows the busy window; the connection comes as an event.
    controller->Next(TTest_State::Req_Connect_Server);
    H::Step();
    EXPECT_TRUE(TBusy_Window::Is_Active());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(
        test_support::Pump_Until([] { H::Step(); }, [] { return Entered_Last(TTest_State::Ret_Connected); }));
    controller->Next(TTest_State::Walk);
    H::Step();
    ASSERT_EQ(controller->RunningCoroutines(), 1u);

    // The server goes: every sequence stops, the busy window goes, the dialog asks.
    TBusy_Window::Instance()->Show();
    server.Close();
    ASSERT_TRUE(test_support::Pump_Until([] { H::Step(); }, [] { return TDiscount_Window::Is_Active(); }));
    H::Step(); // the dialog writes its texts on its first frame
    EXPECT_EQ(TTest_Manger::Entered.back(), TTest_State::Ret_Discounted);
    EXPECT_EQ(controller->RunningCoroutines(), 0u);
    EXPECT_FALSE(TBusy_Window::Is_Active());
    TDiscount_Window* dialog = TDiscount_Window::Instance();
    EXPECT_EQ(dialog->Message_Text->text, "連線失敗，重新連線");
    EXPECT_EQ(dialog->Retry_Button_Text->text, "重試");
    EXPECT_EQ(dialog->Exit_Button_Text->text, "離開");

    // Retry connects again (the click comes before the frame's update, which enters it).
    ASSERT_TRUE(H::Click(dialog->Retry_Button->gameObject()));
    H::Step();
    EXPECT_FALSE(TDiscount_Window::Is_Active());
    EXPECT_EQ(TTest_Manger::Entered.back(), TTest_State::Req_Connect_Server);
    ASSERT_TRUE(server.Accept());
    // Connected, and the connection's event delivered (it enters Ret_Connected).
    ASSERT_TRUE(
        test_support::Pump_Until([] { H::Step(); }, [] { return Entered_Last(TTest_State::Ret_Connected); }));
    // Asked to connect while connected: on to the next step, no busy window.
    TBusy_Window::Off();
    controller->Next(TTest_State::Req_Connect_Server);
    H::Step();
    H::Step();
    EXPECT_EQ(TTest_Manger::Entered.back(), TTest_State::Ret_Login);
    EXPECT_FALSE(TBusy_Window::Is_Active());

    // Leave fades out to "ExitGame".
    controller->Enter_Discounted();
    H::Step();
    ASSERT_TRUE(H::Click(TDiscount_Window::Instance()->Exit_Button->gameObject()));
    H::Step();
    EXPECT_TRUE(TFader_Image::Instance()->IsBusy());
    H::RunFor(0.6);
    EXPECT_EQ(engine::SceneManager::Active().name(), "ExitGame");
}

TEST_F(ControllerTest, ARefusedConnectIsEnteredAsItsOwnState) {
    TClient::Instance().Error_Messag = "signed out";
    controller->Next(TTest_State::Req_Connect_Server);
    H::Step();
    H::Step();
    TClient::Instance().Error_Messag.clear();
    EXPECT_EQ(TTest_Manger::Entered,
              (States{TTest_State::Req_Connect_Server, TTest_State::Ret_Connect_Server_Err}));
    EXPECT_FALSE(TBusy_Window::Is_Active());
}

} // namespace
