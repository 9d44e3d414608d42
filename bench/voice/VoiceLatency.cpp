// From the released talk button to Req_Chat_Voice (target: at most 150 ms
// on loopback): a 2 s recording in a 5 s buffer is trimmed, encoded,
// compressed and posted over HTTPS to the development server's upload
// endpoint in this process (which turns it into MP3 before it answers), and
// the address comes back; frames run at 60 a second of real time, as in the
// game. Prints the median and the slowest of 30 messages.
//
//   build/main/bench/voice/bench_voice_latency

#include "voice/TVoice_Upload.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "server/ServerCore.h"
#include "server/Settings.h"
#include "session/TClient_Config.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class Sender : public engine::Component {
public:
    TVoice_Upload::TResult result;
    bool done = false;
    engine::Sequence Send(engine::AudioClipPtr clip) {
        co_await TVoice_Upload::Upload_Wave(std::move(clip), result);
        done = true;
    }
};

engine::AudioClipPtr Recording() {
    std::vector<float> samples(5 * 16000, 0.0f);
    for (std::size_t i = 8000; i < 40000; ++i)
        samples[i] = 0.4f * std::sin(static_cast<float>(i) * 0.17f) * (0.6f + 0.4f * std::sin(i * 0.0007f));
    return engine::AudioClip::FromSamples("Microphone", std::move(samples), 1, 16000);
}

} // namespace

int main() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tessaro-voice-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Debug::SetSink([](std::string_view) {});
    server::Settings settings;
    settings.data_dir = folder / "server";
    settings.port = 0;
    settings.upload_port = 0;
    server::ServerCore core(settings);
    core.Start();
    TClient_Config config;
    config.Upload_Port = core.UploadPort();
    config.Upload_Token = settings.upload_token;
    config.Data_Dir = config.Config_Dir = folder / "client";
    TClient_Config::Set_Current(config);
    engine::HttpClient::SetExtraCaFile(core.Certificates().ca_cert);
    engine::headless::Headless::Reset();

    const auto clip = Recording();
    std::vector<double> ms;
    for (int i = 0; i < 31; ++i) {
        auto* sender = engine::GameObject::Create("TVoice_Button", engine::SceneManager::Active().Canvas())
                           ->AddComponent<Sender>();
        const auto released = Clock::now();
        sender->StartCoroutine(sender->Send(clip));
        auto next_frame = released;
        while (!sender->done) {
            next_frame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next_frame);
            engine::headless::Headless::Step();
        }
        if (!sender->result.Voice_Url) {
            std::fprintf(stderr, "the upload failed\n");
            return 1;
        }
        if (i > 0) // the first one also sets up the TLS session cache and the MP3 encoder
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - released).count());
        engine::GameObject::Destroy(sender->gameObject());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("release to Req_Chat_Voice, %zu messages of 2 s: median %.1f ms, slowest %.1f ms\n",
                ms.size(), ms[ms.size() / 2], ms.back());
    core.Stop();
    engine::HttpClient::AbortAll();
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    // Straight out: the process-wide clients' static teardown is not what is measured here.
    std::_Exit(0);
}
