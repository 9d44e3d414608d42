#pragma once

#include "engine/headless/Headless.h"
#include "session/TClient_Config.h"
#include "support/FrameServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A loopback frame server that a headless scene test steps frames against:
// every message the client sends is recorded by name in `sent`.
class Scene_Server : public FrameServer {
public:
    using H = engine::headless::Headless;

    // Frames until the client sent a message of that name; none after 5 s.
    std::optional<Message> Expect(const std::string& job_id) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            H::Step();
            if (!Connected())
                Accept(std::chrono::milliseconds(10));
            while (Connected()) {
                auto m = Read_Message(std::chrono::milliseconds(2));
                if (!m)
                    break;
                sent.push_back(m->Job_Id);
                if (m->Job_Id == job_id)
                    return m;
            }
        }
        return std::nullopt;
    }

    // Frames for that much game time; the first frames also leave the
    // loopback replies real time to arrive.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (i < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
    }

    // Frames, each with a moment of real time for the loopback, until done()
    // holds; false after 5 s.
    template <class Done> bool Run_Until(Done&& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
        return true;
    }

    int Sent(const std::string& job_id) const {
        return static_cast<int>(std::count(sent.begin(), sent.end(), job_id));
    }

    // Points the client at this server, with its data and a fixed device id in `folder`.
    void Serve_Client(const std::filesystem::path& folder) const {
        std::ofstream(folder / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder;
        flags.Port = std::to_string(Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
    }

    std::vector<std::string> sent;

private:
    // One frame, then what the client sent meanwhile.
    void Step() {
        H::Step();
        while (Connected()) {
            auto m = Read_Message(std::chrono::milliseconds(0));
            if (!m)
                break;
            sent.push_back(m->Job_Id);
        }
    }
};

} // namespace test_support
