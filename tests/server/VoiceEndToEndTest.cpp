// A voice message through every real part: the game client records a known
// tone from SDL's disk audio driver while a script holds its talk button, the
// development server takes the upload and relays the message; a second game
// client in the lobby downloads it as MP3 and decodes it for its voice card,
// a tessaro-cli receives it too, and the MP3 behind its address decodes
// (mpg123) to the tone again: as long, at its pitch.

#include "MediaSamples.h"
#include "ProgramsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <curl/curl.h>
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
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kRate = 16000;
constexpr double kTone_Seconds = 1.5;
constexpr double kTone_Hz = 440;
constexpr std::size_t kTone_Samples = static_cast<std::size_t>(kRate * kTone_Seconds);
// An MPEG-2 layer III frame at 16 kHz.
constexpr std::size_t kMp3_Frame = 576;

// The tone as the microphone's raw 16-bit little-endian samples (the disk
// driver reads them as they are, then gives silence). A cosine starts loud,
// so the silence trim keeps its first sample.
void Write_Tone(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < kTone_Samples; ++i) {
        const auto v = static_cast<std::int16_t>(16000 * std::cos(2 * M_PI * kTone_Hz * i / kRate));
        const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xff),
                                        static_cast<unsigned char>((v >> 8) & 0xff)};
        out.write(reinterpret_cast<const char*>(bytes), 2);
    }
}

std::size_t Append(char* data, std::size_t size, std::size_t n, void* body) {
    static_cast<std::string*>(body)->append(data, size * n);
    return size * n;
}

// The body of an HTTPS GET that trusts the server's CA; none on failure.
std::optional<std::string> Download(const std::string& url, const fs::path& ca) {
    CURL* curl = curl_easy_init();
    if (!curl)
        return std::nullopt;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return std::nullopt;
    return body;
}

// The string member `key` of the first line holding `line_start`.
std::string Member(const std::string& output, const std::string& line_start, const std::string& key) {
    const auto line = output.find(line_start);
    if (line == std::string::npos)
        return {};
    const std::string quoted = "\"" + key + "\":\"";
    const auto at = output.find(quoted, line);
    const auto end = at == std::string::npos ? at : output.find('"', at + quoted.size());
    if (end == std::string::npos || output.find('\n', line) < at)
        return {};
    return output.substr(at + quoted.size(), end - at - quoted.size());
}

// Sign changes of the samples: twice the tone's frequency times its length.
std::size_t Zero_Crossings(const std::vector<std::int16_t>& samples) {
    std::size_t n = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        n += (samples[i - 1] < 0) != (samples[i] < 0);
    return n;
}

// A guest signs in and waits in the lobby.
const char* kGuest_To_Lobby = "wait-scene Title 15\n"
                              "wait-active Canvas/TLogin_Window/*/GuestPlay_Button 15\n"
                              "wait 0.6\n"
                              "tap Canvas/TLogin_Window/*/GuestPlay_Button\n"
                              "wait-log \"Next:Ret_Login\" 15\n";

class VoiceEndToEndTest : public CliEndToEndTest {
protected:
    // A game client, headless, named `name` (its folder and device); with a
    // `tone`, SDL's sound on its disk driver: the microphone reads the tone,
    // what it plays goes nowhere.
    pid_t Start_App(const std::string& name, const std::optional<fs::path>& tone, const std::string& script) {
        const fs::path dir = Root() / name;
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "tessaro.conf") << "device_id = VOICE-" << name << "\n";
        std::ofstream(dir / "voice.script") << script;
        std::vector<std::string> args{TESSARO_APP, "--headless", "--data-dir", (dir / "data").string()};
        FEnv = {"SDL_AUDIODRIVER=dummy"};
        if (tone) {
            FEnv = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + tone->string(),
                    "SDL_DISKAUDIOFILE=/dev/null"};
            args.push_back("--audio");
        }
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                var.rfind("SDL_", 0) != 0)
                FEnv.push_back(var);
        }
        std::vector<char*> env;
        for (auto& var : FEnv)
            env.push_back(var.data());
        env.push_back(nullptr);
        const std::vector<std::string> rest{"--script",      (dir / "voice.script").string(),
                                            "--host",        "127.0.0.1",
                                            "--port",        std::to_string(FPort),
                                            "--upload-port", std::to_string(FUpload_Port),
                                            "--ca-file",     Ca_File().string()};
        args.insert(args.end(), rest.begin(), rest.end());
        const pid_t pid = Spawn(args, dir / "out.txt", dir / "err.txt", -1, env.data());
        FApps.push_back(pid);
        return pid;
    }
    void TearDown() override {
        for (pid_t pid : FApps) {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        CliEndToEndTest::TearDown();
    }
    std::string App_Output(const std::string& name) { return Read(Root() / name / "out.txt"); }

    // The app's exit code, or none when it runs past the time.
    std::optional<int> Wait_App(pid_t pid, std::chrono::seconds timeout) {
        std::replace(FApps.begin(), FApps.end(), pid, pid_t{-1}); // reaped here, whatever happens
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::nullopt;
    }

    std::vector<std::string> FEnv;
    std::vector<pid_t> FApps; // the apps started, reaped or killed at the end
};

TEST_F(VoiceEndToEndTest, AHeldTalkButtonSendsTheRecordingThatAnotherPlayerGetsAsMp3OfItsLength) {
    ASSERT_GT(FUpload_Port, 0);
    const int listener =
        StartCli("VOICE-LISTENER", std::string(kSignIn) + "wait-event Event_Chat_Voice 60\n");
    const pid_t hearer =
        Start_App("hearer", std::nullopt, std::string(kGuest_To_Lobby) + "wait-log \"Voice: \" 40\nquit\n");
    ASSERT_GT(hearer, 0);
    ASSERT_TRUE(WaitOutput(listener, "event: Ret_Login", 10s)) << Output(listener);
    const auto in_lobby = [this] {
        return App_Output("hearer").find("log: Next:Ret_Login") != std::string::npos;
    };
    for (auto until = std::chrono::steady_clock::now() + 20s;
         !in_lobby() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(in_lobby()) << App_Output("hearer");

    const fs::path tone = Root() / "tone.raw";
    Write_Tone(tone);
    // Held for 2.5 s: the tone and a second of the driver's silence, which the
    // trim drops.
    const pid_t app =
        Start_App("speaker", tone,
                  std::string(kGuest_To_Lobby) + "wait-active Canvas/TTitle_Window/Talk_Button 10\n"
                                                 "wait 1\n"
                                                 "hold Canvas/TTitle_Window/Talk_Button 2.5\n"
                                                 "wait-log \"Voice_Url: \" 15\n"
                                                 "quit\n");
    ASSERT_GT(app, 0);
    const auto app_code = Wait_App(app, 60s);
    const std::string app_out = App_Output("speaker");
    ASSERT_EQ(app_code, std::optional<int>(0)) << app_out << Read(Root() / "speaker" / "err.txt");
    // The microphone was SDL's, not the silent stand-in of a headless run.
    EXPECT_NE(app_out.find("Sound: disk"), std::string::npos) << app_out;

    ASSERT_EQ(WaitCli(listener, 20s), std::optional<int>(0)) << Output(listener);
    const std::string url = Member(Output(listener), "event: Event_Chat_Voice", "Voice_Url");
    ASSERT_NE(url, "") << Output(listener);
    // The address the app's upload was answered with.
    EXPECT_NE(app_out.find("log: Voice_Url: " + url + "\n"), std::string::npos) << app_out;

    // The other player's voice card fetched and decoded the MP3 (the
    // engine's mpg123): the tone's length, give or take a frame.
    ASSERT_EQ(Wait_App(hearer, 30s), std::optional<int>(0)) << App_Output("hearer");
    const std::string heard = App_Output("hearer");
    const std::string holds = "log: Voice: " + url + " holds ";
    const auto said = heard.find(holds);
    ASSERT_NE(said, std::string::npos) << heard;
    const long samples = std::atol(heard.c_str() + said + holds.size());
    EXPECT_NEAR(samples, static_cast<long>(kTone_Samples), static_cast<long>(kMp3_Frame));
    EXPECT_EQ(heard.substr(said, heard.find('\n', said) - said),
              holds + std::to_string(samples) + " samples at 16000 Hz");

    const auto mp3 = Download(url, Ca_File());
    ASSERT_TRUE(mp3) << url;
    const test::DecodedAudio audio = test::DecodeMp3(*mp3);
    ASSERT_EQ(audio.rate, kRate);
    ASSERT_EQ(audio.channels, 1);
    // As long as the tone, give or take a frame of the encoder.
    const auto length = static_cast<long>(audio.samples.size());
    EXPECT_NEAR(length, static_cast<long>(kTone_Samples), static_cast<long>(kMp3_Frame));
    // And the tone, not noise nor silence: its zero crossings within 2 %.
    const double expected_crossings = 2 * kTone_Hz * kTone_Seconds;
    EXPECT_NEAR(static_cast<double>(Zero_Crossings(audio.samples)), expected_crossings,
                0.02 * expected_crossings);
}

} // namespace
} // namespace server
