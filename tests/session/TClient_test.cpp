/*
 * Drives the session client through sign-in, pushes, requests, lost connections and stored
 * settings while the test plays the server. A typical test connects, sends a record from the
 * server, runs frames with Update until the expected event has been collected in FEvents, and then
 * inspects the event, the user directory or the preferences. The client, the directory, the
 * current configuration and the preferences are reached through static access, so they are shared
 * between tests in one process. Sign_In needs a prior Connect.
 */
#include "session/TClient.h"

#include "engine/PlayerPrefs.h"
#include "net/TSocket.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "support/FrameServer.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::PlayerPrefs;
using IDs = TEventArgs::IDs;

// The session client against a loopback frame server, with its own
// preference file and the device named by the data folder's config.
class TClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = std::filesystem::temp_directory_path() /
               ("tessaro_client_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        // Has to be written before Load reads the folder. The sign-in test expects this id in the
        // Device_ID of its request.
        std::ofstream(FDir / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = FDir;
        // FServer is a member and already exists when SetUp runs, so its port is known here and
        // can be handed over as a flag.
        flags.Port = std::to_string(FServer.Port());
        FConfig = TClient_Config::Load(flags);
        // Connect_Srevr takes no arguments, so the server address reaches it through the current
        // configuration. Tests that need another address replace it the same way.
        TClient_Config::Set_Current(FConfig);
        PlayerPrefs::Open(FConfig.Prefs_File());
        // The handler stores a copy of each event, which lets tests look at it after delivery has
        // ended. It captures this, so the subscription must be cancelled before the fixture is
        // gone.
        FSubscription =
            TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { FEvents.push_back(e); });
        Client().Error_Messag.clear();
    }

    void TearDown() override {
        // The client outlives the fixture, so the sign-out and a few frames come first, while the
        // server, the subscription and the folder still exist.
        Client().Req_Logout();
        Frames(5);
        FSubscription.Cancel();
        // This text would otherwise carry over into the next test; the sign-out push test, for
        // one, leaves "signed in elsewhere" in it.
        Client().Error_Messag.clear();
        std::filesystem::remove_all(FDir);
    }

    static TClient& Client() { return TClient::Instance(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Client().Update();
        }
    }
    // Runs frames until an event with that id is delivered; the first such event.
    const TEventArgs* Until(IDs id) {
        // The search starts at the front of FEvents, so an event recorded earlier satisfies it
        // without running further frames. Clear the list before waiting for a second event with
        // the same id.
        const auto find = [&]() -> const TEventArgs* {
            for (const auto& e : FEvents) {
                if (e.ID == id) {
                    return &e;
                }
            }
            return nullptr;
        };
        test_support::Pump_Until([&] { Client().Update(); }, [&] { return find() != nullptr; });
        // Null when the pump ended without the event. Otherwise the pointer leads into FEvents, so
        // clearing the list invalidates it, and so can a further event that makes the vector grow.
        return find();
    }
    // A failed ASSERT returns from this helper but not from the test that called it, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE. The list is cleared at the end so that tests
    // start counting events from zero.
    void Connect() {
        ASSERT_EQ(Client().Connect_Srevr(), 0);
        ASSERT_TRUE(FServer.Accept());
        ASSERT_NE(Until(IDs::Ret_Connected), nullptr);
        FEvents.clear();
    }
    void Sign_In(int uid) {
        Client().Req_Login();
        // Takes the request off the connection, so that a later read in the test does not come
        // upon it.
        ASSERT_TRUE(FServer.Read_Record<TReq_Login>());
        TRet_Login ret;
        ret.UID = uid;
        ret.NickName = "Player" + std::to_string(uid);
        ret.eMail = "p@example.com";
        ret.Chip = 1000;
        ASSERT_TRUE(FServer.Send_Record(ret));
        ASSERT_NE(Until(IDs::Ret_Login), nullptr);
        FEvents.clear();
    }

    // Members are destroyed in reverse order, so the subscription goes before FEvents, which its
    // handler fills, and the server goes last.
    test_support::FrameServer FServer;
    TClient_Config FConfig;
    std::filesystem::path FDir;
    std::vector<TEventArgs> FEvents;
    engine::Subscription FSubscription;
};

TEST_F(TClientTest, SignInSendsTheDeviceLanguageAndBindingAndMakesTheOwner) {
    test_support::LogCapture log;
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed to let LANG decide.
    // This changes the real environment of the process, and later tests that depend on the locale
    // set it again themselves.
    setenv("LANG", "zh_TW.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Client().Server_IP(), "127.0.0.1");
    EXPECT_EQ(Client().Server_Port(), std::to_string(FServer.Port()));

    Client().Binding_Account = "acct-1";
    Client().Binding_UserName = "Ming";
    Client().Binding_Type(TClient::GooglePlay);
    Client().Req_Login();
    const auto req = FServer.Read_Record<TReq_Login>();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Device_ID, "TEST-DEVICE");
    EXPECT_EQ(req->Language, "zh_TW"); // never stored: the device's language
    EXPECT_EQ(req->Binding_Account, "acct-1");
    EXPECT_EQ(req->Binding_UserName, "Ming");
    EXPECT_EQ(req->Binding_Type, "GooglePlay");
    EXPECT_EQ(req->Binding_eMail, std::nullopt);
    EXPECT_TRUE(log.Contains("Req:TReq_Login"));

    TRet_Login ret;
    ret.UID = 101;
    ret.NickName = "阿明";
    ret.eMail = "ming@example.com";
    ret.Chip = 12345;
    ret.VIP = true;
    ASSERT_TRUE(FServer.Send_Record(ret));
    const TEventArgs* e = Until(IDs::Ret_Login);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->Get<bool>("Error"));
    EXPECT_EQ(e->Get<std::string>("Error_Message"), "");
    EXPECT_EQ(Client().Binding_UID, 101);
    ASSERT_NE(TUsers::Instance().Owner(), nullptr);
    EXPECT_EQ(TUsers::Instance().Owner()->Id, 101);
    EXPECT_EQ(TUsers::Instance().Owner()->NickName, "阿明");
    EXPECT_TRUE(TUsers::Instance().VIP);
    EXPECT_TRUE(log.Contains("OnCmdEvent:TClient_Service"));

    // Both changes must show in the next request on the same connection: the stored language
    // replaces the one from LANG, and the cleared binding type is sent as an empty string, not as
    // null.
    Client().Language(TSystemLanguage::en_US);
    Client().Binding_Type("");
    Client().Req_Login();
    const auto again = FServer.Read_Record<TReq_Login>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Language, "en_US");
    EXPECT_EQ(again->Binding_Type, "");
}

TEST_F(TClientTest, RefusedSignInLeavesTheSessionAndDirectoryAlone) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // An earlier test in the same process may have left a signed-in user, so the check compares
    // with the state found here and does not assume zero or null.
    const int uid_before = Client().Binding_UID;
    const TUser* owner_before = TUsers::Instance().Owner();
    TRet_Login ret;
    ret.UID = 999;
    ret.Error = true;
    ret.Error_Message = "banned";
    ASSERT_TRUE(FServer.Send_Record(ret));
    const TEventArgs* e = Until(IDs::Ret_Login);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Get<bool>("Error"));
    EXPECT_EQ(e->Get<std::string>("Error_Message"), "banned");
    EXPECT_EQ(Client().Binding_UID, uid_before);
    EXPECT_EQ(TUsers::Instance().Owner(), owner_before);
    EXPECT_EQ(TUsers::Instance().Get(999), nullptr);
}

TEST_F(TClientTest, PingIsAnsweredInTheFrameThatHandlesIt) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(FServer.Send_Record(TEvent_Ping()));
    // Step frame by frame; once the event is out, the answer is already on the wire.
    ASSERT_TRUE(test_support::Pump_Until([&] { Client().Update(); }, [&] { return !FEvents.empty(); }));
    ASSERT_EQ(FEvents.size(), 1u);
    EXPECT_EQ(FEvents[0].ID, IDs::Event_Ping);
    // No Update runs between the pump and this read. An answer put off to a later frame would
    // leave the read waiting until its two seconds were over.
    const auto answer = FServer.Read_Message(2s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Cmd_Id, "TClient_Service");
    EXPECT_EQ(answer->Job_Id, "TEvent_Ping");
}

TEST_F(TClientTest, PushesBecomeEventsWithTheirParameters) {
    test_support::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Connect());
    TEvent_Chat_Voice voice;
    voice.UId = 202;
    voice.NickName = "Amy";
    voice.Chip = 50;
    voice.Voice_Url = "https://127.0.0.1:19501/v/1.mp3";
    TEvent_Chat_Text text;
    text.UId = 202;
    text.Text = std::nullopt; // a null text arrives as an absent string
    TEvent_Chat_Feeling feeling;
    feeling.UId = 202;
    feeling.Image_No = 7;
    TEvent_Chat_ToFeeling to;
    to.From_UId = 202;
    to.To_UId = 303;
    to.Image_No = 2;
    // The records go out back to back and the events are expected in the same order. Waiting for
    // the last one therefore covers all four, and indexes 0 to 3 below match this list.
    for (const TBase_Cmd* cmd : std::initializer_list<const TBase_Cmd*>{&voice, &text, &feeling, &to}) {
        ASSERT_TRUE(FServer.Send_Record(*cmd));
    }
    ASSERT_NE(Until(IDs::Event_Chat_ToFeeling), nullptr);
    ASSERT_EQ(FEvents.size(), 4u);

    EXPECT_EQ(FEvents[0].ID, IDs::Event_Chat_Voice);
    TUser* user = FEvents[0].Get<TUser>("User");
    EXPECT_EQ(user, TUsers::Instance().Get(202)); // the directory's own record
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->NickName, "Amy");
    EXPECT_EQ(user->Chip, 50);
    EXPECT_EQ(FEvents[0].Get<std::string>("Voice_Url"), voice.Voice_Url);
    EXPECT_TRUE(log.Contains("OnEvent_Chat_Voice!!!"));

    EXPECT_EQ(FEvents[1].ID, IDs::Event_Chat_Text);
    EXPECT_EQ(FEvents[1].Get<int>("UId"), 202);
    EXPECT_EQ(FEvents[1].Get<std::string>("Text"), std::nullopt);
    EXPECT_NE(FEvents[1].Get("Text"), nullptr); // present, though absent as a string

    EXPECT_EQ(FEvents[2].ID, IDs::Event_Chat_Feeling);
    EXPECT_EQ(FEvents[2].Get<int>("Image_No"), 7);
    EXPECT_EQ(FEvents[3].Get<int>("From_UId"), 202);
    EXPECT_EQ(FEvents[3].Get<int>("To_UId"), 303);
    EXPECT_EQ(FEvents[3].Get<int>("Image_No"), 2);
}

TEST_F(TClientTest, ProfileReplyUpdatesTheOwnerEvenWhenRefused) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Sign_In(404));
    TRet_Update_ProFile ret;
    // The names and pictures in this reply are applied although Error is set, unlike a refused
    // sign-in, which leaves the directory alone. The client has to take over what the server
    // reports as the current profile.
    ret.Error = true;
    ret.Error_Message = "name taken";
    ret.NickName = "Kept by server";
    ret.Image_No = 3;
    ASSERT_TRUE(FServer.Send_Record(ret));
    const TEventArgs* e = Until(IDs::Ret_Update_ProFile);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Get<bool>("Error"));
    EXPECT_EQ(e->Get<std::string>("Error_Message"), "name taken");
    EXPECT_EQ(TUsers::Instance().Owner()->NickName, "Kept by server");
    EXPECT_EQ(TUsers::Instance().Owner()->Image_No, 3);
    EXPECT_EQ(TUsers::Instance().Owner()->Chip, 1000); // untouched by the profile
}

TEST_F(TClientTest, RequestsCarryTheirArgumentsAndEmptyTextSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // All seven calls are made before anything is read, so the reads below follow the sending
    // order. The first text record must then be that of the third call.
    Client().Req_Chat_Text("");
    Client().Req_Chat_Text(std::nullopt);
    Client().Req_Chat_Text("你好");
    // The negative image number is deliberate input: it has to arrive as -2, neither clamped nor
    // rejected.
    Client().Req_Update_ProFile(1, -2, "A1B2C3D4", "New name");
    Client().Req_Chat_Voice("https://h/v.mp3");
    Client().Req_Chat_Feeling(12);
    Client().Req_Chat_ToFeeling(77, 3);

    const auto text = FServer.Read_Record<TReq_Chat_Text>(); // the empty ones never left
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, "你好");
    const auto profile = FServer.Read_Record<TReq_Update_ProFile>();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Sex, 1);
    EXPECT_EQ(profile->Image_No, -2);
    EXPECT_EQ(profile->Image_Crc32, "A1B2C3D4");
    EXPECT_EQ(profile->NickName, "New name");
    const auto voice = FServer.Read_Record<TReq_Chat_Voice>();
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->Voice_Url, "https://h/v.mp3");
    const auto feeling = FServer.Read_Record<TReq_Chat_Feeling>();
    ASSERT_TRUE(feeling);
    EXPECT_EQ(feeling->Image_No, 12);
    const auto to = FServer.Read_Record<TReq_Chat_ToFeeling>();
    ASSERT_TRUE(to);
    EXPECT_EQ(to->To_UId, 77);
    EXPECT_EQ(to->Image_No, 3);
}

TEST_F(TClientTest, AfterASignOutPushTheProcessDoesNotConnectAgain) {
    test_support::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Connect());
    TEvent_Logout logout;
    logout.Message = "signed in elsewhere";
    ASSERT_TRUE(FServer.Send_Record(logout));
    const TEventArgs* e = Until(IDs::Event_Logout);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->FParams.empty());
    EXPECT_EQ(Client().Error_Messag, "signed in elsewhere");

    // Still connected: a connect is a no-op of the transport (1).
    EXPECT_EQ(Client().Connect_Srevr(), 1);
    // While the old connection stands, a connect answers 1 and hides the refusal. The connection
    // has to be closed, and its loss seen by the client, before -1 can be observed.
    FServer.Close();
    ASSERT_NE(Until(IDs::Ret_Discounted), nullptr);
    FEvents.clear();
    // Cleared so that the exact comparison of log lines at the end covers the refused attempt
    // alone.
    log.Clear();
    EXPECT_EQ(Client().Connect_Srevr(), -1);
    // Waits briefly for a connection that must not come; 200 ms is the time this test spends on
    // showing its absence.
    EXPECT_FALSE(FServer.Accept(200ms));
    Frames(5);
    EXPECT_TRUE(FEvents.empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Connect_Srevr()", "False"})); // Connect never ran
}

TEST_F(TClientTest, EverySocketFailureIsRetDiscountedWithoutParameters) {
    test_support::LogCapture log;
    // Nobody listens on the port of a closed server.
    int closed_port = 0;
    {
        test_support::FrameServer gone;
        closed_port = gone.Port();
    }
    // Works on a copy, so FConfig keeps the port of the running server and can be made current
    // again further down.
    auto config = FConfig;
    config.Port = std::to_string(closed_port);
    TClient_Config::Set_Current(config);
    // The return value is left unchecked because the failure is awaited as an event.
    Client().Connect_Srevr();
    const TEventArgs* e = Until(IDs::Ret_Discounted);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->FParams.empty());

    Client().Send_Cmd(TEvent_Ping()); // not connected
    EXPECT_TRUE(log.Contains("Connect Error!!!"));
    // The missing request line shows that the send gave up before the record was logged as sent.
    EXPECT_EQ(log.Count("Req:TEvent_Ping"), 0u);

    // Set directly on the structure, as Load would refuse such a port. In contrast to the closed
    // port above, this failure is reported by the call itself.
    config.Port = "port";
    TClient_Config::Set_Current(config);
    EXPECT_EQ(Client().Connect_Srevr(), -1);

    // The server drops the connection.
    TClient_Config::Set_Current(FConfig);
    FEvents.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    FServer.Reset();
    e = Until(IDs::Ret_Discounted);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->FParams.empty());
}

TEST_F(TClientTest, StoredSettingsHaveTheirDefaultsAndAreSavedAtOnce) {
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // SetUp opened a preference file in a fresh folder, so no language is stored and the locale
    // decides. It is read again on each call: changing LANG below changes the answer, and zh_CN
    // also leads to zh_TW.
    EXPECT_EQ(Client().Language(), TSystemLanguage::en_US);
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(Client().Language(), TSystemLanguage::zh_TW);
    EXPECT_TRUE(Client().Save_Echo_Voice());
    EXPECT_TRUE(Client().Save_Report_Voice());
    EXPECT_EQ(Client().Binding_Type(), "");
    EXPECT_EQ(Client().Rate_Time(), 0);
    // An empty stored string has to read as 0, just like a missing key, and must not fail as a
    // malformed number.
    PlayerPrefs::SetString("Rate_Time", "");
    EXPECT_EQ(Client().Rate_Time(), 0);

    Client().Language(TSystemLanguage::en_US); // stored: the device no longer decides
    // The value is far above 2147483647, the limit of a 32-bit integer. It is kept as text in the
    // preferences, as the GetString check below shows.
    Client().Rate_Time(1766448000123);
    Client().MoreGame_Time(-5);
    Client().Save_Report_Voice(false);
    // Opening the file again makes the checks below read what was written to it. No explicit save
    // comes before this, so the setters must have saved by themselves.
    PlayerPrefs::Open(FConfig.Prefs_File()); // what reached the file
    EXPECT_EQ(Client().Language(), TSystemLanguage::en_US);
    // The fallback of -1 differs from the stored 0, so a key that was not written cannot pass for
    // en_US. The same holds for the Report_Voice check below.
    EXPECT_EQ(PlayerPrefs::GetInt("Language", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetString("Rate_Time"), "1766448000123");
    EXPECT_EQ(Client().Rate_Time(), 1766448000123);
    EXPECT_EQ(Client().MoreGame_Time(), -5);
    EXPECT_FALSE(Client().Save_Report_Voice());
    EXPECT_EQ(PlayerPrefs::GetInt("Report_Voice", -1), 0);
}

TEST_F(TClientTest, OwnVoiceSwitchIsTheEchoSettingOthersArePerUserKeys) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Sign_In(505));
    // User 505 is the owner here, so the flag is the echo setting turned round: echo is on by
    // default, which reads as not disabled, and setting the flag to true turns Save_Echo_Voice to
    // false.
    EXPECT_FALSE(Client().Get_User_Voice_Disabled_Flag(505));
    Client().Set_User_Voice_Disabled_Flag(505, true);
    EXPECT_FALSE(Client().Save_Echo_Voice());
    EXPECT_TRUE(Client().Get_User_Voice_Disabled_Flag(505));

    // For another user the flag has a key of its own, made of a fixed prefix and the id, and is
    // stored without inversion: 606 gives User_Voice_Disabled_Flag606 with the value 1. User 707
    // has no such key and reads as not disabled.
    Client().Set_User_Voice_Disabled_Flag(606, true);
    EXPECT_TRUE(Client().Get_User_Voice_Disabled_Flag(606));
    EXPECT_EQ(PlayerPrefs::GetInt("User_Voice_Disabled_Flag606"), 1);
    EXPECT_FALSE(Client().Get_User_Voice_Disabled_Flag(707));

    PlayerPrefs::Open(FConfig.Prefs_File()); // every switch is in the file at once
    EXPECT_EQ(PlayerPrefs::GetInt("User_Voice_Disabled_Flag606", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Echo_Voice", -1), 0);
    EXPECT_TRUE(Client().Get_User_Voice_Disabled_Flag(505));
}

} // namespace
