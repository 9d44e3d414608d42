#pragma once

// The real programs against each other: a fresh tessaro-server on free ports
// in a folder of its own, and tessaro-cli clients started with a script or
// fed commands through a pipe, each with its own data folder and device.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace server::e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Starts the program with stdout and stderr to files and stdin from the
// file descriptor (none: /dev/null), in the environment `env`.
inline pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
                   int in = -1, char** env = environ) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The exit status of the process once it ends within the time (128 + the
// signal when a signal killed it); none while it still runs.
inline std::optional<int> Wait_Exit(pid_t& pid, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// Whether the file holds the text within the time.
inline bool Wait_Text(const fs::path& file, const std::string& text, std::chrono::seconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (Read(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

class CliEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(); }
    void TearDown() override {
        StopServer();
        for (int fd : FInputs)
            if (fd >= 0)
                ::close(fd);
        for (pid_t pid : FClients) {
            if (pid <= 0) // finished, or never started: kill(-1) would signal every process
                continue;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void StartServer() {
        // A seeded table with time limits of 2 s, which shorten the table's
        // pauses in proportion: a round takes a few seconds.
        FServer =
            Spawn({TESSARO_SERVER, "--data-dir", (Root() / "server").string(), "--port", "0", "--upload-port",
                   "0", "--seed", "8", "--turn-time-ms", "2000", "--claim-time-ms", "2000"},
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
        if (auto uploads = line.find("127.0.0.1:", at + 10); uploads != std::string::npos)
            FUpload_Port = std::stoi(line.substr(uploads + 10));
        EXPECT_NE(line.find("CA file: " + Ca_File().string()), std::string::npos) << line;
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
        const int n = static_cast<int>(FClients.size());
        fs::create_directories(CliDir(n));
        std::ofstream(CliDir(n) / "script.txt") << script;
        return Launch(device, {"--script", (CliDir(n) / "script.txt").string()}, -1);
    }
    // Starts tessaro-cli as the device reading commands from Send; returns its number.
    int StartCliWithInput(const std::string& device) {
        int pipe_fds[2] = {-1, -1};
        EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        const int n = Launch(device, {}, pipe_fds[0]);
        ::close(pipe_fds[0]);
        FInputs[n] = pipe_fds[1];
        return n;
    }
    // Writes command lines to a client started with StartCliWithInput.
    bool Send(int n, const std::string& commands) {
        std::string_view rest = commands;
        while (!rest.empty()) {
            const auto written = ::write(FInputs[n], rest.data(), rest.size());
            if (written <= 0)
                return false;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    // The end of the commands: the client ends once it has run them.
    void EndInput(int n) {
        ::close(FInputs[n]);
        FInputs[n] = -1;
    }
    // The next whole line that client printed, waiting for it; none when the
    // time is up. offset: where the previous line ended.
    std::optional<std::string> NextLine(int n, std::size_t& offset,
                                        std::chrono::steady_clock::time_point until) {
        while (true) {
            std::ifstream in(CliDir(n) / "out.txt");
            in.seekg(static_cast<std::streamoff>(offset));
            std::string line;
            if (std::getline(in, line) && !in.eof()) { // a whole line, its end written
                offset += line.size() + 1;
                return line;
            }
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(2ms);
        }
    }
    std::optional<int> WaitCli(int n, std::chrono::seconds timeout = 20s) {
        return Wait_Exit(FClients[n], timeout);
    }
    std::string Output(int n) { return Read(CliDir(n) / "out.txt"); }
    // Whether that client printed the text within the time.
    bool WaitOutput(int n, const std::string& text, std::chrono::seconds timeout = 20s) {
        return Wait_Text(CliDir(n) / "out.txt", text, timeout);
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
    // The certificate the server's HTTPS endpoint is signed with.
    fs::path Ca_File() const { return Root() / "server" / "tls" / "ca.pem"; }
    fs::path CliDir(int n) const { return Root() / ("cli" + std::to_string(n)); }

    test::TempDir FDir;
    pid_t FServer = -1;
    int FPort = 0;
    int FUpload_Port = 0;
    std::vector<pid_t> FClients;
    std::vector<int> FInputs; // the write end of each client's stdin, -1 for none

private:
    int Launch(const std::string& device, std::vector<std::string> args, int in) {
        const int n = static_cast<int>(FClients.size());
        const auto dir = CliDir(n);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "tessaro.conf") << "device_id = " << device << "\n";
        args.insert(args.begin(),
                    {TESSARO_CLI, "--port", std::to_string(FPort), "--data-dir", (dir / "data").string()});
        FClients.push_back(Spawn(args, dir / "out.txt", dir / "err.txt", in));
        FInputs.push_back(-1);
        return n;
    }
};

inline const char* kSignIn = "connect\n"
                             "wait-event Ret_Connected 5\n"
                             "login\n"
                             "wait-event Ret_Login 5\n";

} // namespace server::e2e
