#pragma once

// The client of a scene benchmark: a fresh headless engine with the shell's
// templates and recording sound backends, preferences and settings in a
// temporary folder, the session pointed at a loopback frame server, and the
// debug log muted while it lives (a scene's chatter would be timed too).

#include "engine/Ads.h"
#include "engine/Debug.h"
#include "engine/Loop.h"
#include "engine/PlayerPrefs.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "shell/THelper.h"
#include "shell/TShell_Templates.h"
#include "support/Scene_Server.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bench_app {

class Loopback_Client {
public:
    explicit Loopback_Client(const std::string& device)
        : quiet_(engine::Debug::SetSink([](std::string_view) {})) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessaro-bench-" + device + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        engine::PlayerPrefs::Open(folder_ / "prefs");
        engine::headless::Headless::Reset();
        TShell_Templates::Register();
        THelper::Reset_Sound_State();
        THelper::Hide_Banner();
        engine::Ads::Reset();
        engine::HeadlessAudioDevice::Install();
        engine::HeadlessMusicPlayer::Install();
        std::ofstream(folder_ / "tessaro.conf") << "device_id = " << device << "\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder_;
        flags.Port = std::to_string(server.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
    }
    ~Loopback_Client() {
        engine::Loop::SetRenderer({});
        TClient::Instance().Discount_Server();
        engine::headless::Headless::Step();
        engine::headless::Headless::Reset();
        std::filesystem::remove_all(folder_);
        engine::Debug::SetSink(std::move(quiet_));
    }
    Loopback_Client(const Loopback_Client&) = delete;
    Loopback_Client& operator=(const Loopback_Client&) = delete;

    test_support::Scene_Server server;

private:
    engine::Debug::Sink quiet_;
    std::filesystem::path folder_;
};

} // namespace bench_app
