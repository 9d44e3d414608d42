// How the three programs behave for an operator: SIGINT and SIGTERM end the
// headless client and tessaro-cli the way they end by themselves, the server
// answers its health check and stays up on SIGHUP, and a second server on a
// port in use says which port and which option changes it.

#include "ProgramsFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace server {
namespace {

using e2e::CliEndToEndTest;
using e2e::kSignIn;
using e2e::Read;
using e2e::Spawn;
using e2e::Wait_Exit;
using e2e::Wait_Text;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ProgramSignalsTest : public CliEndToEndTest {
protected:
    void TearDown() override {
        for (pid_t pid : FOthers)
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        CliEndToEndTest::TearDown();
    }

    // GET /health on the upload port, over HTTPS with the server's CA.
    httplib::Result Health() {
        httplib::SSLClient client("127.0.0.1", FUpload_Port);
        client.set_ca_cert_path(Ca_File().c_str());
        client.enable_server_certificate_verification(true);
        client.set_connection_timeout(5);
        return client.Get("/health");
    }

    std::vector<pid_t> FOthers; // programs of this test besides the server and the clients
};

TEST_F(ProgramSignalsTest, SigintAndSigtermEndTheHeadlessClientAndTheConsoleAsTheyEndByThemselves) {
    struct Case {
        bool console; // tessaro-cli, else the headless client
        int signal;
        const char* stop_line;
    };
    for (const Case c : {Case{true, SIGTERM, "log: stopping on signal 15\n"},
                         Case{true, SIGINT, "log: stopping on signal 2\n"},
                         Case{false, SIGTERM, "log: Stopping on signal 15\n"},
                         Case{false, SIGINT, "log: Stopping on signal 2\n"}}) {
        SCOPED_TRACE(std::string(c.console ? "tessaro-cli" : "tessaro --headless") + ", signal " +
                     std::to_string(c.signal));
        if (c.console) {
            // Signed in, then stopped: it signs out, so the server sees the connection end at once
            // (not at the keep-alive's time-out); the exit code is 128 + the signal.
            const int cli = StartCliWithInput("SIGNAL-" + std::to_string(c.signal));
            ASSERT_TRUE(Send(cli, std::string(kSignIn) + "state users\n"));
            ASSERT_TRUE(WaitOutput(cli, "state: {\"Owner\":")) << Output(cli);
            const std::string out = Output(cli), owner = "state: {\"Owner\":";
            const int uid = std::stoi(out.substr(out.find(owner) + owner.size()));
            ::kill(FClients[cli], c.signal);
            EXPECT_EQ(WaitCli(cli, 10s), 128 + c.signal) << Output(cli);
            EXPECT_NE(Output(cli).find(c.stop_line), std::string::npos) << Output(cli);
            EXPECT_TRUE(
                Wait_Text(Root() / "server.err", " uid " + std::to_string(uid) + ": connection closed: ", 5s))
                << Read(Root() / "server.err");
            continue;
        }
#ifndef TESSARO_APP
        GTEST_SKIP() << "a build without the game client";
#else
        // Running with no frame limit, stopped: the last frame is the screenshot, the report is written.
        const fs::path dir = Root() / ("app-" + std::to_string(c.signal));
        fs::create_directories(dir);
        const fs::path png = dir / "last.png";
        pid_t& app = FOthers.emplace_back(Spawn({TESSARO_APP, "--headless", "--frames", "100000000", "--host",
                                                 "127.0.0.1", "--port", std::to_string(FPort), "--data-dir",
                                                 (dir / "data").string(), "--screenshot", png.string()},
                                                dir / "out.txt", dir / "err.txt"));
        ASSERT_GT(app, 0);
        ASSERT_TRUE(Wait_Text(dir / "out.txt", "log: First frame drawn after")) << Read(dir / "out.txt");
        ::kill(app, c.signal);
        EXPECT_EQ(Wait_Exit(app, 20s), 0) << Read(dir / "out.txt") << Read(dir / "err.txt");
        const std::string out = Read(dir / "out.txt");
        EXPECT_NE(out.find(c.stop_line), std::string::npos) << out;
        EXPECT_NE(out.find("log: Screenshot: " + png.string() + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("log: Frames: "), std::string::npos) << out;
        EXPECT_EQ(Read(png).substr(0, 8), "\x89PNG\r\n\x1a\n") << png;
#endif
    }
}

TEST_F(ProgramSignalsTest, TheServerAnswersItsHealthCheckAndStaysUpOnSighup) {
    auto health = Health();
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "{\"status\":\"ok\"}");

    ::kill(FServer, SIGHUP);
    EXPECT_TRUE(
        Wait_Text(Root() / "server.err", "server: SIGHUP received; the settings are read at start only"))
        << Read(Root() / "server.err");
    int status = 0;
    EXPECT_EQ(::waitpid(FServer, &status, WNOHANG), 0) << "the server ended on SIGHUP";
    health = Health();
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    // Still serving the game as well.
    const int cli = StartCli("AFTER-SIGHUP", std::string(kSignIn) + "quit\n");
    EXPECT_EQ(WaitCli(cli), 0) << Output(cli);
}

TEST_F(ProgramSignalsTest, ASecondServerOnAPortInUseNamesThePortAndItsOption) {
    // The running server holds both ports.
    const struct {
        const char* option;
        int port;
        const char* other; // the other port's option, given a free port
    } cases[] = {{"--port", FPort, "--upload-port"}, {"--upload-port", FUpload_Port, "--port"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const fs::path dir = Root() / (std::string("second") + c.option);
        pid_t& second = FOthers.emplace_back(Spawn({TESSARO_SERVER, "--data-dir", (dir / "data").string(),
                                                    c.option, std::to_string(c.port), c.other, "0"},
                                                   Root() / "second.out", Root() / "second.err"));
        ASSERT_GT(second, 0);
        EXPECT_EQ(Wait_Exit(second, 20s), 1);
        const std::string err = Read(Root() / "second.err");
        EXPECT_NE(err.find("port " + std::to_string(c.port) + " "), std::string::npos) << err;
        EXPECT_NE(err.find(std::string(c.option) + " chooses another port"), std::string::npos) << err;
    }
}

} // namespace
} // namespace server
