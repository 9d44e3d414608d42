// The real title scene in the lobby, signed in as a guest through a loopback
// frame server: the top bar with the player's picture and chips, the three
// areas, the news strip and the talk button, nothing moving but the news.
//   SoftwareFrame   a whole frame drawn by SDL's software renderer at 1280 x 720
//                   ("median_ms", "p99_ms", and the "pictures" and "texts" a frame draws)
//
//   taskset -c 12 build/bench/app/bench_app_lobby_scene --benchmark_min_time=2
//
// bench/compass/compass.sh holds the figures against a bare SDL2 program that
// draws as many pictures and texts. Figures (15-core shared AMD EPYC VM, load
// average 17-30 from other builds, RelWithDebInfo, one core):
//   BM_SoftwareFrame  median 1.5-3.1 ms, p99 2.7-5.5 ms, 20 pictures and 13-14 texts drawn

#include "app/Game_Windows.h"
#include "bench/app/Frame_Figures.h"
#include "bench/app/Loopback_Client.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "lobby/TLobby_Plane.h"
#include "lobby/TTitle_Cmds.h"
#include "lobby/TTitle_Scene.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "shell/TLogin_Window.h"
#include "support/TitleSample.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using engine::headless::Headless;

// The title scene signed in to the lobby, its areas shown.
class Lobby {
public:
    Lobby() : client_("BENCH-LOBBY") {
        app::Game_Windows::Register();
        TClient::Instance().Binding_Type("");
        TTitle_Scene::Register();
        engine::SceneManager::LoadScene(TTitle_Scene::kScene);
        Headless::Step();
        ok = Sign_In();
    }

    bool Ready(benchmark::State& state) const {
        if (!ok)
            state.SkipWithError("the lobby did not show its areas");
        return ok;
    }

    void Frame() { Headless::Step(); }

    bool ok = false;

private:
    bool Sign_In() {
        server_.Run(1); // the sign-in window in place
        if (!Headless::Click(TLogin_Window::Names::GuestPlay_Button) || !server_.Expect("TReq_Login"))
            return false;
        TRet_Login login;
        login.UID = 77;
        login.NickName = "Mei";
        login.Chip = 52000;
        server_.Send_Record(login);
        if (!server_.Expect("TReq_Title_Data"))
            return false;
        server_.Send_Record(test_support::Title_Sample(52000));
        server_.Run(6); // the windows in, the chips counted up
        const engine::GameObject* areas = Headless::Find(TLobby_Plane::kObject_Name);
        return areas && areas->activeInHierarchy();
    }

    bench_app::Loopback_Client client_;
    test_support::Scene_Server& server_ = client_.server;
};

void BM_SoftwareFrame(benchmark::State& state) {
    Lobby lobby;
    if (!lobby.Ready(state))
        return;
    bench_app::Software_Frames(state, [&lobby] { lobby.Frame(); });
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
