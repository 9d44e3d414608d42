// Sign-in to the lobby against a real development server on loopback: from
// the tap of the login window's guest button to the lobby's areas shown,
// each run a new guest (its own device id) on a fresh client. The title
// scene runs headless (logic only) with frames back to back on the wall
// clock, so the figure is the client's and the server's work and the
// round trips, without a display's frame pacing (at 60 frames a second a
// frame adds at most 16.7 ms to each step that waits for one).
//   first area   the area panel shown with the new players' tile: the title
//                data has arrived (the lobby shown)
//   all areas    the third tile in (the tiles come in 0.5 s apart by design)
//
//   taskset -c 11-14 build/bench/app/bench_app_signin 20
//
// Figures (15-core shared AMD EPYC VM, load average 37 from other builds,
// RelWithDebInfo; the server shares the four cores):
//   first area  runs 20  min 15.5  median 47.8  max 62.9 ms
//   all areas   runs 20  min 1015.5  median 1049.0  max 1062.9 ms

#include "bench/app/Dev_Server.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "lobby/TAreaPlayer_Button.h"
#include "lobby/TLobby_Plane.h"
#include "lobby/TTitle_Scene.h"
#include "lobby/TTitle_Window.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "shell/THelper.h"
#include "shell/TLogin_Window.h"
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

namespace {

using bench_app::Clock;
using bench_app::Ms;
using bench_app::Open_Title;
using bench_app::Report;
using bench_app::Run_Until;
using bench_app::Server;
using engine::headless::Headless;
namespace fs = std::filesystem;

bool Shown(TAreaPlayer_Button* tile) {
    return tile && tile->gameObject()->activeInHierarchy();
}

struct Sample {
    double first_area_ms = -1;
    double all_areas_ms = -1;
};

// One guest from the title scene's login window to the lobby's three tiles.
Sample Sign_In(const fs::path& folder, int port, int run) {
    Open_Title(folder, port, "BENCH-" + std::to_string(::getpid()) + "-" + std::to_string(run));
    Sample s;
    if (!Run_Until([] { return TLogin_Window::Is_Active(); })) {
        return s;
    }
    const auto tap = Clock::now();
    Headless::Click(TLogin_Window::Names::GuestPlay_Button);
    auto tile = [](int i) -> TAreaPlayer_Button* {
        TTitle_Window* w = TTitle_Window::Instance();
        TLobby_Plane* lobby = w ? w->Lobby_Plane : nullptr;
        if (!lobby) {
            return nullptr;
        }
        return i == 0 ? lobby->NewPlayer_Button : i == 1 ? lobby->ProPlayer_Button : lobby->RichPlayer_Button;
    };
    if (Run_Until([&] { return Shown(tile(0)); })) {
        s.first_area_ms = Ms(Clock::now() - tap);
    }
    if (Run_Until([&] { return Shown(tile(1)) && Shown(tile(2)); })) {
        s.all_areas_ms = Ms(Clock::now() - tap);
    }
    TClient::Instance().Discount_Server();
    Headless::Step();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const fs::path root = fs::temp_directory_path() / ("tessaro-signin-" + std::to_string(::getpid()));
    int code = 0;
    // The client's log lines (every message) would be printed and timed too.
    engine::Debug::SetSink([](std::string_view) {});
    {
        Server server(root / "server");
        if (server.port <= 0) {
            std::fprintf(stderr, "the development server did not start\n");
            return 1;
        }
        Sign_In(root / "client", server.port, 0); // the server's first guest, files in the page cache
        std::vector<double> first, all;
        for (int i = 1; i <= runs; ++i) {
            const Sample s = Sign_In(root / "client", server.port, i);
            code |= s.all_areas_ms < 0;
            if (s.first_area_ms >= 0) {
                first.push_back(s.first_area_ms);
            }
            if (s.all_areas_ms >= 0) {
                all.push_back(s.all_areas_ms);
            }
        }
        Report("first area", first);
        Report("all areas", all);
        Headless::Reset();
    }
    fs::remove_all(root);
    return code;
}
