// The real tessaro-server program driven by the real tessaro-cli (the session
// and lobby clients of the game) through scripts.

#include "TestSupport.h"

#include <gtest/gtest.h>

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

extern char** environ;

namespace server {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class CliEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(); }
    void TearDown() override {
        StopServer();
        for (pid_t pid : FClients) {
            if (pid <= 0) // finished, or never started: kill(-1) would signal every process
                continue;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void StartServer() {
        FServer = Spawn(
            {TESSARO_SERVER, "--data-dir", (Root() / "server").string(), "--port", "0", "--upload-port", "0"},
            Root() / "server.out", Root() / "server.err");
        ASSERT_GT(FServer, 0);
        auto deadline = std::chrono::steady_clock::now() + 10s;
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            line = Read(Root() / "server.out");
            if (line.find('\n') != std::string::npos)
                break;
            std::this_thread::sleep_for(10ms);
        }
        auto at = line.find("127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << line << Read(Root() / "server.err");
        FPort = std::stoi(line.substr(at + 10));
        EXPECT_NE(line.find("CA file: " + (Root() / "server" / "tls" / "ca.pem").string()), std::string::npos)
            << line;
    }
    void StopServer() {
        if (FServer <= 0)
            return;
        ::kill(FServer, SIGTERM);
        int status = 0;
        ::waitpid(FServer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server stops cleanly on SIGTERM";
        FServer = -1;
    }

    // Starts tessaro-cli as the device with a script; returns its number.
    int StartCli(const std::string& device, const std::string& script) {
        int n = static_cast<int>(FClients.size());
        auto dir = Root() / ("cli" + std::to_string(n));
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "tessaro.conf") << "device_id = " << device << "\n";
        std::ofstream(dir / "script.txt") << script;
        FClients.push_back(Spawn({TESSARO_CLI, "--port", std::to_string(FPort), "--data-dir",
                                  (dir / "data").string(), "--script", (dir / "script.txt").string()},
                                 dir / "out.txt", dir / "err.txt"));
        return n;
    }
    std::optional<int> WaitCli(int n, std::chrono::seconds timeout = 20s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(FClients[n], &status, WNOHANG) == FClients[n]) {
                FClients[n] = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }
    std::string Output(int n) { return Read(Root() / ("cli" + std::to_string(n)) / "out.txt"); }
    // Whether that client printed the text within the time.
    bool WaitOutput(int n, const std::string& text, std::chrono::seconds timeout = 20s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Output(n).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The last "state: ..." line of that client that holds the key.
    std::string State(int n, const std::string& key) {
        std::string found;
        std::istringstream lines(Output(n));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("state: ", 0) == 0 && line.find("\"" + key + "\"") != std::string::npos)
                found = line;
        return found;
    }
    fs::path Root() const { return FDir.Path(); }

    test::TempDir FDir;
    pid_t FServer = -1;
    int FPort = 0;
    std::vector<pid_t> FClients;
};

const char* kSignIn = "connect\n"
                      "wait-event Ret_Connected 5\n"
                      "login\n"
                      "wait-event Ret_Login 5\n";

TEST_F(CliEndToEndTest, TheCliSignsInAndGetsTheLobby) {
    int cli = StartCli("E2E-DEVICE", std::string(kSignIn) + "state users\n"
                                                            "req Req_Title_Data\n"
                                                            "wait-event Ret_Title_Data 5\n"
                                                            "req Req_Marques\n"
                                                            "wait-event Ret_Marquee 5\n"
                                                            "req Req_LeaderBoard\n"
                                                            "wait-event Ret_LeaderBoard 5\n"
                                                            "pick 1\n"
                                                            "req Req_Room_List true\n"
                                                            "wait-event Ret_Room_List 5\n"
                                                            "state lobby\n"
                                                            "quit\n");
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);
    auto lobby = State(cli, "Free_Chip");
    EXPECT_NE(lobby.find("\"NewPlayer_Base_Bet\":100"), std::string::npos) << lobby;
    EXPECT_NE(lobby.find("\"RichPlayer_Base_Bet\":10000"), std::string::npos) << lobby;
    EXPECT_NE(lobby.find("\"Free_Chip\":2000"), std::string::npos) << lobby;
    EXPECT_NE(Output(cli).find("event: Ret_Room_List"), std::string::npos);
    EXPECT_NE(State(cli, "Owner").find("10000"), std::string::npos) << State(cli, "Owner");
}

TEST_F(CliEndToEndTest, ASecondCliOfTheSameDeviceSignsTheFirstOut) {
    // The server sends the sign-out and closes; when both reach the client
    // before one frame, the lost connection is delivered first (socket
    // events precede the frame's messages), so the script waits for the
    // end of the connection and the sign-out is looked for in the output.
    int first = StartCli("TWICE", std::string(kSignIn) + "wait-event Ret_Discounted 20\n"
                                                         "quit\n");
    ASSERT_TRUE(WaitOutput(first, "event: Ret_Login ")) << Output(first);
    int second =
        StartCli("TWICE", std::string(kSignIn) + "req Req_Title_Data\nwait-event Ret_Title_Data 5\nquit\n");
    EXPECT_EQ(WaitCli(second), 0) << Output(second);
    EXPECT_EQ(WaitCli(first), 0) << Output(first);
    EXPECT_NE(Output(first).find("event: Event_Logout {}\n"), std::string::npos) << Output(first);
}

TEST_F(CliEndToEndTest, ChipsAndProfileSurviveARestartOfTheServer) {
    int cli = StartCli("KEEPER", std::string(kSignIn) +
                                     "req Req_Free_Chip 1\n"
                                     "wait-event Ret_Free_Chip 5\n"
                                     "send TClient_Service TReq_Update_ProFile {\"Sex\": 0, \"Image_No\": 3, "
                                     "\"NickName\": \"不變\"}\n"
                                     "wait-event Ret_Update_ProFile 5\n"
                                     "quit\n");
    ASSERT_EQ(WaitCli(cli), 0) << Output(cli);
    StopServer();
    StartServer();
    int again = StartCli("KEEPER", std::string(kSignIn) + "state users\nquit\n");
    ASSERT_EQ(WaitCli(again), 0) << Output(again);
    auto users = State(again, "Owner");
    EXPECT_NE(users.find("12000"), std::string::npos) << users;
    EXPECT_NE(users.find("不變"), std::string::npos) << users;
}

} // namespace
} // namespace server
