#pragma once

// What the benchmarks against a real development server share: the server in
// a process of its own, a fresh headless client on the title scene pointed at
// it, and frames back to back on the wall clock until something holds.

#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "lobby/TTitle_Scene.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "shell/THelper.h"
#include "shell/TShell_Templates.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench_app {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The development server in a process of its own, with `extra` flags; its
// game port, 0 when it did not start.
struct Server {
    pid_t pid = -1;
    int port = 0;

    explicit Server(const std::filesystem::path& data, std::vector<std::string> extra = {}) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        std::vector<std::string> args{TESSARO_SERVER,  "--data-dir", data.string(), "--port", "0",
                                      "--upload-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2); // its log lines
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        ::close(out[1]);
        // "... listening on 127.0.0.1:PORT (game) ..."
        std::string line;
        char c = 0;
        while (line.find(" (game)") == std::string::npos && ::read(out[0], &c, 1) == 1) {
            line += c;
        }
        ::close(out[0]);
        if (const auto at = line.rfind(':', line.find(" (game)")); at != std::string::npos) {
            port = std::atoi(line.c_str() + at + 1);
        }
    }
    ~Server() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Frames back to back, each as long as the wall clock says, until done()
// holds; false after `limit`.
inline bool Run_Until(const std::function<bool()>& done, Clock::duration limit = std::chrono::seconds(10)) {
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
        const auto now = Clock::now();
        if (now - start > limit) {
            return false;
        }
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine::headless::Headless::Step(static_cast<float>(dt), dt);
    }
    return true;
}

// "NAME runs N  min A  median M  max B ms" of the times (how many came
// and how they spread), or that none came.
inline void Report(const char* name, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%-11s no run reached it\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-11s runs %2zu  min %6.1f  median %6.1f  max %6.1f ms\n", name, values.size(),
                values.front(), values[values.size() / 2], values.back());
}

// A fresh headless client with its own folder and device id, signed in as a
// guest, on the title scene; `scenes` registers what else the run goes to.
inline void Open_Title(const std::filesystem::path& folder, int port, const std::string& device,
                       const std::function<void()>& scenes = {}) {
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "tessaro.conf") << "device_id = " << device << "\n";
    engine::PlayerPrefs::Open(folder / "prefs");
    engine::headless::Headless::Reset();
    TShell_Templates::Register();
    THelper::Hide_Banner();
    engine::HeadlessAudioDevice::Install();
    engine::HeadlessMusicPlayer::Install();
    TClient_Config::Flags flags;
    flags.Data_Dir = folder;
    flags.Port = std::to_string(port);
    TClient_Config::Set_Current(TClient_Config::Load(flags));
    TClient::Instance().Binding_Type("");
    TTitle_Scene::Register();
    if (scenes) {
        scenes();
    }
    engine::SceneManager::LoadScene(TTitle_Scene::kScene);
}

} // namespace bench_app
