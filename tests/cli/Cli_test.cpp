// Runs the tessaro-cli program against a loopback frame server with a script
// and reads what it printed.

#include "session/TClient_Cmds.h"
#include "support/FrameServer.h"
#include "support/Ports.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs the command-line client as a child process while the test plays the server, then judges the
// client by its exit code and its redirected output. Start spawns the child, the test body accepts
// the connection and exchanges records in the order of the script, and Wait_Exit reaps the child.
// The output files are read after that, when they are complete. The working directory, the server
// and the child's process id are shared through the fixture, which tracks one child at a time. The
// child inherits the environment through this variable, which POSIX leaves to the program to
// declare.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Each Start overwrites FPid, so a test that runs several clients must see Wait_Exit succeed
// before it starts the next one.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side out of each
        // other's files.
        FDir = std::filesystem::temp_directory_path() /
               ("tessaro_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory from an earlier, aborted run may still be here.
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir / "data");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any child reads it. The first test expects this id in the login record.
        std::ofstream(FDir / "data" / "tessaro.conf") << "device_id = CLI-DEVICE\n";
    }
    void TearDown() override {
        // The guard matters: kill with -1 would signal every process the user may signal. Waiting
        // after the kill reaps the child and makes sure it writes no more before the directory
        // goes.
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        std::filesystem::remove_all(FDir);
    }

    // Starts the program with these arguments; stdin from the text, stdout to a file.
    void Start(const std::vector<std::string>& args, const std::string& stdin_text = "") {
        // Without a text the file is empty, and the child meets the end of its input at once.
        std::ofstream(FDir / "stdin.txt") << stdin_text;
        // The actions are carried out in the child, so the test's own standard streams stay as
        // they are.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (FDir / "stdin.txt").c_str(), O_RDONLY, 0);
        // Truncating means that after a second Start in the same test, Lines shows the output of
        // the latest run alone.
        posix_spawn_file_actions_addopen(&actions, 1, (FDir / "stdout.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (FDir / "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all{TESSARO_CLI};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers refer into the strings of all, so that vector must be filled before this
        // loop and must not change until the spawn is done.
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        // The argument array must end with a null pointer, which is how the callee finds its
        // length.
        argv.push_back(nullptr);
        // posix_spawn returns the error number itself, not -1 with errno, so 0 is the one good
        // result.
        ASSERT_EQ(posix_spawn(&FPid, TESSARO_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Writes the script file as well as building the arguments, so a second call in a test
    // replaces the script. The port is that of FServer; a test that needs another port builds its
    // arguments by hand.
    std::vector<std::string> Script_Args(const std::string& script) {
        std::ofstream(FDir / "script.txt") << script;
        return {"--port",   std::to_string(FServer.Port()), "--data-dir", (FDir / "data").string(),
                "--script", (FDir / "script.txt").string()};
    }
    // The exit code; none when the program did not end in time.
    std::optional<int> Wait_Exit(std::chrono::seconds timeout = 20s) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child still runs and its process id once
            // it has ended.
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                // The child is reaped and its id may be given to another process, so TearDown must
                // not signal it.
                FPid = -1;
                // A death by signal is reported as shells do: signal 9 gives 137, which cannot be
                // mistaken for the exit codes 0, 1 and 2 expected here.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        // FPid is kept, so TearDown still kills the hanging child. An empty result equals no exit
        // code, so the caller's check fails.
        return std::nullopt;
    }
    // Reads the file anew on each call; a file that cannot be opened gives no lines.
    std::vector<std::string> Lines(const char* file = "stdout.txt") const {
        std::ifstream in(FDir / file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Compares whole lines, so the expected text must include its prefix and everything after it.
    bool Has(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Output() const {
        std::string all;
        for (const auto& l : Lines()) {
            all += l + "\n";
        }
        return all;
    }
    // A line that is absent gives the number of lines, so a check of order is meaningful only when
    // the earlier and later lines are known to be there.
    std::size_t Index_Of(const std::string& line) const {
        const auto lines = Lines();
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }

    test_support::FrameServer FServer;
    std::filesystem::path FDir;
    // -1 stands for no child: not started yet, or already reaped.
    pid_t FPid = -1;
};

TEST_F(CliTest, ConnectsSignsInAnswersThePingAndPrintsLogsEventsAndState) {
    // The waits keep the script in step with the server below: each record sent there releases the
    // next part of the script.
    Start(Script_Args("# a session from start to end\n"
                      "connect\n"
                      "wait-event Ret_Connected 5\n"
                      "login\n"
                      "wait-event Ret_Login 5\n"
                      "wait-event Event_Ping 5\n"
                      "wait-event Event_Chat_Voice 5\n"
                      "state users\n"
                      "state session\n"
                      "send TClient_Service TReq_Update_ProFile {\"Sex\": 1, \"NickName\": \"New name\"}\n"
                      "wait 0.1\n"
                      "quit\n"
                      "state session\n"));
    ASSERT_TRUE(FServer.Accept());
    const auto login = FServer.Read_Record<TReq_Login>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Device_ID, "CLI-DEVICE");
    TRet_Login ret;
    ret.UID = 42;
    ret.NickName = "阿明";
    ret.Chip = 1500;
    ASSERT_TRUE(FServer.Send_Record(ret));
    ASSERT_TRUE(FServer.Send_Record(TEvent_Ping()));
    // The answer to the ping must be taken off the connection before the profile record can be
    // read from it.
    const auto pong = FServer.Read_Message();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->Job_Id, "TEvent_Ping");
    TEvent_Chat_Voice voice;
    // User 7 is unknown to the client until this event, which is why the state of the users later
    // lists two players.
    voice.UId = 7;
    voice.NickName = "Amy";
    voice.Voice_Url = "https://h/v.mp3";
    ASSERT_TRUE(FServer.Send_Record(voice));
    const auto profile = FServer.Read_Record<TReq_Update_ProFile>();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Sex, 1);
    EXPECT_EQ(profile->NickName, "New name");
    EXPECT_EQ(profile->Image_Crc32, std::nullopt); // a typed, complete record

    EXPECT_EQ(Wait_Exit(), 0) << Output();
    EXPECT_TRUE(Has("log: Connect_Srevr()")) << Output();
    EXPECT_TRUE(Has("log: Req:TReq_Login"));
    EXPECT_TRUE(Has("log: OnCmdEvent:TClient_Service"));
    EXPECT_TRUE(Has("event: Ret_Connected {}"));
    // The event line carries just the error pair; the id, name and chips from the same record show
    // up in the users' state.
    EXPECT_TRUE(Has(R"(event: Ret_Login {"Error":false,"Error_Message":""})"));
    EXPECT_TRUE(Has("event: Event_Ping {}"));
    EXPECT_TRUE(Has(R"(event: Event_Chat_Voice {"User":{"Id":7,"Error":false,"eMail":null,"NickName":"Amy",)"
                    R"("Image_No":0,"Image_Url":"","Chip":0,"Sex":0},"Voice_Url":"https://h/v.mp3"})"))
        << Output();
    // Owner 42 comes from the login and user 7 from the voice event. Their Image_Url differs, null
    // for the one and an empty string for the other, and the exact comparison keeps that
    // difference.
    EXPECT_TRUE(
        Has(R"(state: {"Owner":42,"VIP":false,"Items":[{"Id":42,"Error":false,"eMail":null,)"
            R"("NickName":"阿明","Image_No":0,"Image_Url":null,"Chip":1500,"Sex":0},)"
            R"({"Id":7,"Error":false,"eMail":null,"NickName":"Amy","Image_No":0,"Image_Url":"","Chip":0,)"
            R"("Sex":0}]})"))
        << Output();
    // The login request may be logged only after the connection event, as the script waits for
    // that event first. Both lines were found above, so the comparison holds.
    EXPECT_LT(Index_Of("event: Ret_Connected {}"), Index_Of("log: Req:TReq_Login"));
    const auto lines = Lines();
    const auto session = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        // rfind with position 0 matches at the start of the line alone, so it serves as a test for
        // a prefix.
        return l.rfind("state: {\"Connected\":", 0) == 0;
    });
    ASSERT_NE(session, lines.end());
    EXPECT_NE(session->find("\"Connected\":true"), std::string::npos) << *session;
    EXPECT_NE(session->find("\"Binding_UID\":42"), std::string::npos) << *session;
    // The script asks for a state three times, the last time after quit.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("state:", 0) == 0; }),
              2); // nothing runs after quit
    // Any other prefix, such as error or refused, would mean that this smooth session went wrong
    // somewhere.
    for (const auto& l : lines) {
        EXPECT_TRUE(l.rfind("log: ", 0) == 0 || l.rfind("event: ", 0) == 0 || l.rfind("state: ", 0) == 0)
            << l;
    }
}

TEST_F(CliTest, WaitEventThatTimesOutSaysWhyAndExitsOne) {
    // The server accepts but never answers a login, so the wait runs out after its 0.5 s; the
    // message must also name what did arrive.
    Start(Script_Args("connect\nwait-event Ret_Login 0.5\nstate session\n"));
    ASSERT_TRUE(FServer.Accept());
    EXPECT_EQ(Wait_Exit(), 1);
    EXPECT_TRUE(
        Has("error: wait-event Ret_Login: not delivered within 0.5 s; delivered meanwhile: Ret_Connected"))
        << Output();
    // The newline put in front lets the search find a state line even when it is the very first
    // line of the output.
    EXPECT_EQ(("\n" + Output()).find("\nstate: "), std::string::npos);
}

TEST_F(CliTest, ScriptCommandThatFailsEndsWithOneAndStdinWorksAlike) {
    // None of these scripts connects, so each error comes from the client's own checks. The
    // expected text is compared as a prefix, and a message may go on after it.
    const struct {
        const char* command;
        const char* error;
    } cases[] = {
        {"frobnicate", "error: unknown command \"frobnicate\" (try help)"},
        {"send TClient_Service TReq_Nothing {}",
         "error: send: no message TReq_Nothing in service TClient_Service"},
        {"send TClient_Service TReq_Chat_Feeling {\"Image_No\":\"three\"}",
         "error: send: the body does not fit TReq_Chat_Feeling"},
        {"wait-event Ret_Everything", "error: wait-event: unknown event \"Ret_Everything\""},
        {"wait soon", "error: wait: bad number of seconds \"soon\""},
        {"state lobbyx", "error: state: unknown area \"lobbyx\" (lobby|session|table|users)"},
        {"req Req_Nothing", "error: req: unknown request \"Req_Nothing\""},
        {"req Req_PutPa 5", "error: req: usage: req Req_PutPa PA TEN"},
        {"watch lobby nowhere", "error: watch: unknown area \"nowhere\""},
        {"pick 9 1", "error: pick: no area 9 (1 new players, 2 professionals, 3 rich players)"},
        // Nothing would be sent without the connection: the line fails instead of a silent drop.
        {"login", "error: login: not connected (connect, then wait-event Ret_Connected)"},
        {"req Req_Title_Data", "error: req: not connected"},
        {"send TClient_Service TReq_Chat_Text {\"Text\":\"hi\"}", "error: send: not connected"},
    };
    for (const auto& c : cases) {
        // The commands come through stdin here, with a state command behind each one to show
        // whether the script went on.
        Start({"--port", std::to_string(FServer.Port()), "--data-dir", (FDir / "data").string()},
              std::string(c.command) + "\nstate users\n");
        EXPECT_EQ(Wait_Exit(), 1) << c.command;
        const auto lines = Lines();
        const auto error = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("error: ", 0) == 0; });
        // Stops the test before a missing error line is dereferenced as the end iterator.
        ASSERT_NE(error, lines.end()) << c.command;
        EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
        EXPECT_EQ(("\n" + Output()).find("\nstate: "), std::string::npos)
            << c.command; // the script stopped there
    }

    // A script ends at a sign-in before connect as a pipe does.
    Start(Script_Args("login\nstate users\n"));
    EXPECT_EQ(Wait_Exit(), 1);
    EXPECT_TRUE(Has("error: login: not connected (connect, then wait-event Ret_Connected)")) << Output();
    EXPECT_EQ(("\n" + Output()).find("\nstate: "), std::string::npos);

    // Help and state work without a connection. The end of the input closes the program with 0,
    // without a quit, and no owner or users are known yet.
    Start({"--data-dir", (FDir / "data").string()}, "help\nstate users\n");
    EXPECT_EQ(Wait_Exit(), 0);
    EXPECT_TRUE(Has(R"(state: {"Owner":null,"VIP":false,"Items":[]})")) << Output();
    EXPECT_EQ(Lines().front().rfind("help: connect", 0), 0u) << Output();
}

TEST_F(CliTest, AWaitEndsAtOnceWithTheReasonWhenTheConnectionFailsOrEnds) {
    // Refused: nothing listens on the port. The wait gives up long before its 20 s.
    const std::string port = std::to_string(test_support::Free_Loopback_Port());
    std::ofstream(FDir / "script.txt") << "connect\nwait-event Ret_Connected 20\nstate session\n";
    Start(
        {"--port", port, "--data-dir", (FDir / "data").string(), "--script", (FDir / "script.txt").string()});
    // The limit of 8 s lies well below the script's wait of 20 s, so the test passes only if the
    // client gives up early.
    EXPECT_EQ(Wait_Exit(8s), 1) << Output();
    EXPECT_TRUE(Has("error: wait-event Ret_Connected: not delivered: Ret_Discounted, connection refused by "
                    "127.0.0.1:" +
                    port + " (nothing listens there, or a firewall refuses it)"))
        << Output();
    EXPECT_EQ(("\n" + Output()).find("\nstate: "), std::string::npos);

    // Ended: the server closes the connection while the client waits for its sign-in.
    Start(
        Script_Args("connect\nwait-event Ret_Connected 5\nlogin\nwait-event Ret_Login 20\nstate session\n"));
    ASSERT_TRUE(FServer.Accept());
    // Reading the login first shows that the script is past its connect, so the close falls into
    // the wait for Ret_Login.
    ASSERT_TRUE(FServer.Read_Record<TReq_Login>());
    FServer.Close();
    EXPECT_EQ(Wait_Exit(8s), 1) << Output();
    const auto lines = Lines();
    const auto error = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("error: ", 0) == 0; });
    ASSERT_NE(error, lines.end()) << Output();
    // The comparison stops at the opening bracket and leaves the reason inside it open.
    EXPECT_EQ(error->rfind("error: wait-event Ret_Login: not delivered: Ret_Discounted, the connection to "
                           "127.0.0.1:" +
                               std::to_string(FServer.Port()) + " ended (",
                           0),
              0u)
        << *error;

    // A wait for the end of the connection itself is no failure.
    Start(Script_Args("connect\nwait-event Ret_Connected 5\nwait-event Ret_Discounted 20\nquit\n"));
    // Close ended the earlier connection, not the listening: the same server takes the next client
    // on the same port.
    ASSERT_TRUE(FServer.Accept());
    FServer.Close();
    // The same event that fails a wait for something else satisfies this one, so the script goes
    // on to quit and ends with 0.
    EXPECT_EQ(Wait_Exit(8s), 0) << Output();
}

TEST_F(CliTest, TheServersRefusalsAndNoticesArePrintedAfterTheirEvents) {
    // Two logins run over one connection, the first refused and the second accepted, and the two
    // waits for Event_Leave_Room take one event each.
    Start(Script_Args("connect\nwait-event Ret_Connected 5\nlogin\nwait-event Ret_Login 5\nlogin\n"
                      "wait-event Ret_Login 5\nwait-event Event_Leave_Room 5\nwait-event Event_Leave_Room 5\n"
                      "send TClient_Service TReq_Chat_Text {\"Text\":\"bye\"}\nwait-event Ret_Discounted 5\n"
                      "connect\nstate users\n"));
    ASSERT_TRUE(FServer.Accept());
    ASSERT_TRUE(FServer.Read_Record<TReq_Login>());
    TRet_Login refused;
    refused.Error = true;
    refused.Error_Message = "缺少裝置識別碼";
    ASSERT_TRUE(FServer.Send_Record(refused));
    ASSERT_TRUE(FServer.Read_Record<TReq_Login>());
    TRet_Login ret;
    // This id decides which of the two leave events below concerns the player: 42 does, 7 does
    // not.
    ret.UID = 42;
    ASSERT_TRUE(FServer.Send_Record(ret));
    TEvent_Leave_Room other; // another player leaves: no notice of its own
    other.UId = 7;
    other.Message = "not for this player";
    ASSERT_TRUE(FServer.Send_Record(other));
    TEvent_Leave_Room own;
    own.UId = 42;
    own.Message = "這個房間已經坐滿了。";
    ASSERT_TRUE(FServer.Send_Record(own));
    // The chat text follows both waits in the script, so its arrival proves that the client has
    // handled both events.
    ASSERT_TRUE(FServer.Read_Record<TReq_Chat_Text>()); // both events are in; now the sign-out
    TEvent_Logout logout;
    logout.Message = "您的帳號已在其他裝置登入。";
    ASSERT_TRUE(FServer.Send_Record(logout));
    FServer.Close(); // as the server does after a sign-out

    // A session that the server signed out does not connect again, and connect says why.
    EXPECT_EQ(Wait_Exit(), 1) << Output();
    const auto event = Index_Of(R"(event: Ret_Login {"Error":true,"Error_Message":"缺少裝置識別碼"})");
    // The refusal must stand directly below its event. If both lines were missing, the two indexes
    // would be equal and the check would still fail.
    EXPECT_EQ(Index_Of("refused: Ret_Login: 缺少裝置識別碼"), event + 1) << Output();
    EXPECT_TRUE(Has("notice: Event_Leave_Room: 這個房間已經坐滿了。")) << Output();
    // The event line does contain this message, but followed by a quote and a brace. Ending the
    // search text with a newline finds a notice line alone.
    EXPECT_EQ(Output().find("not for this player\n"), std::string::npos) << Output();
    EXPECT_TRUE(Has("notice: Event_Logout: 您的帳號已在其他裝置登入。")) << Output();
    EXPECT_TRUE(
        Has("error: connect: the server signed this session out (您的帳號已在其他裝置登入。); it does "
            "not connect again"))
        << Output();
    const auto lines = Lines();
    // One of the two logins was refused; neither the accepted one nor the sign-out may be printed
    // as a refusal.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("refused: ", 0) == 0; }),
              1);
}

TEST_F(CliTest, BadCommandLineExitsTwo) {
    // An unknown option, a missing value, a port that is no number, a host with a path in it and a
    // script that cannot be opened.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--port"},
        {"--port", "ninety"},
        {"--host", "evil.example/path"},
        {"--script", "/nonexistent/script.txt"},
    };
    for (const auto& args : cases) {
        Start(args);
        // Code 2 sets a bad command line apart from a script that failed, which ends with 1.
        EXPECT_EQ(Wait_Exit(), 2) << args[0];
        // These complaints go to stderr, while the errors of a running script are found in stdout.
        const auto err = Lines("stderr.txt");
        ASSERT_FALSE(err.empty()) << args[0];
        EXPECT_EQ(err[0].rfind("tessaro-cli: ", 0), 0u) << err[0];
    }
}

} // namespace
