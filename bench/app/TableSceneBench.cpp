// The real table scene at its busiest, driven through a loopback frame
// server: all 56 wall pieces up, a full sea of 28, four hands of eight with
// two melds each, a claim banner kept showing and the turn's timer running.
//   HeadlessFrame      a whole frame, logic only (no renderer)
//   SoftwareFrame      a whole frame drawn by SDL's software renderer at 1280 x 720 ("median_ms",
//                      "p99_ms", and the "pictures" and "texts" a frame draws)
//   RenderDeskScreen   one Render_Desk_Screen: every hand, meld, sea, wall and discard view set
// "allocs/frame" (and "allocs/call") counts heap allocations inside the timed
// part, with an operator new hook; a steady frame of the desk should make none.
//
//   taskset -c 12 build/bench/app/bench_app_table_scene --benchmark_min_time=2
//
// Figures recorded in the closing note of the table work (15-core shared AMD
// EPYC VM, one core).

#include "bench/Allocation_Hook.h"
#include "bench/app/Frame_Figures.h"
#include "bench/app/Loopback_Client.h"
#include "engine/Debug.h"
#include "engine/Loop.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "shell/THelper.h"
#include "shell/TShell_Templates.h"
#include "support/Scene_Server.h"
#include "table/TBankPa.h"
#include "table/TDesk_Plane.h"
#include "table/TPa_Info.h"
#include "table/TSeaPa.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::headless::Headless;

constexpr int kOwner = 7;

// Counts the allocations made while it lives.
class Counting {
public:
    Counting() {
        g_allocations = 0;
        g_counting = true;
    }
    ~Counting() { g_counting = false; }
    long Made() const { return g_allocations.load(); }
};

template <class Views> int Shown(const Views& views) {
    int n = 0;
    for (const auto* view : views)
        n += view && view->gameObject()->activeInHierarchy();
    return n;
}

std::vector<TCmd_Player> Busy_Players() {
    std::vector<TCmd_Player> players(4);
    for (int p = 0; p < 4; ++p) {
        TCmd_Player& c = players[static_cast<std::size_t>(p)];
        c.Id = p == 0 ? kOwner : 0;
        c.AvatarNo = p;
        c.HandPa = true;
        c.HandPa_ary = p == 0 ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8} : std::vector<int>(8, -1);
        c.PaSet0_Type = 1;
        c.PaSet0_ary = std::vector<int>{9, 10, 11};
        c.PaSet1_Type = 3;
        c.PaSet1_ary = std::vector<int>{12, 12, 12, 12};
    }
    return players;
}

// The table scene entered as the local player, at its busiest.
class Busy_Table {
public:
    Busy_Table() : client_("BENCH-DEVICE") {
        TTessaro_Scene::Register();
        engine::SceneManager::LoadScene(TTessaro_Scene::kScene);
        Headless::Step();
        controller = TTessaro_Manger::Instance();
        ok = Enter() && Deal();
        banner = controller ? controller->FPa_Info_ary[1] : nullptr;
        if (banner)
            banner->Show(1);
        for (int i = 0; i < 120; ++i) // every sequence settled, every view made
            Frame();
    }

    // One frame with the banner kept up (it would fade after 1.5 s).
    void Frame() {
        if (banner)
            banner->FDisplay_Time = TPa_Info::kDisplay_Time;
        Headless::Step();
    }

    bool Busy() const {
        return ok && controller && controller->Timer_Bar->gameObject()->activeSelf() && banner &&
               banner->gameObject()->activeSelf() && Shown(TDesk_Plane::Instance()->FBankPa_ary) == 56 &&
               Shown(TDesk_Plane::Instance()->FSeaPa_ary) == 28;
    }

    // False, with the benchmark marked failed, when the table never got that busy.
    bool Ready(benchmark::State& state) const {
        if (!Busy())
            state.SkipWithError("the table did not reach its busiest state");
        return Busy();
    }

    TTessaro_Manger* controller = nullptr;
    TPa_Info* banner = nullptr;
    bool ok = false;

private:
    bool Enter() {
        if (!server_.Expect("TReq_Login"))
            return false;
        TRet_Login login;
        login.UID = kOwner;
        login.Chip = 500000;
        server_.Send_Record(login);
        if (!server_.Expect("TReq_Enter_Room"))
            return false;
        TRet_Enter_Room entered;
        entered.Room_Id = 12;
        entered.Base_Bet = 100;
        server_.Send_Record(entered);
        server_.Run(0.3);
        return true;
    }

    // A draw to the local player with the whole wall up and a full sea, then its turn with a long time-out.
    bool Deal() {
        TEvent_GetPa draw;
        draw.Player_ary = Busy_Players();
        draw.PlayerNo = 0;
        draw.Chess_Idx = 0;
        draw.Chess_End = 56;
        std::vector<int> sea(28);
        for (std::size_t i = 0; i < sea.size(); ++i)
            sea[i] = static_cast<int>(i % 14) + 1;
        draw.SeaPa_ary = sea;
        server_.Send_Record(draw);
        TEvent_Wait_PutPa turn;
        turn.PlayerNo = 0;
        turn.Chess_Idx = 0;
        turn.Chess_End = 56;
        turn.SeaPa_ary = sea;
        turn.TimeOut = 1000000;
        turn.Can_TenPa = true;
        server_.Send_Record(turn);
        server_.Run(0.5);
        return true;
    }

    bench_app::Loopback_Client client_;
    test_support::Scene_Server& server_ = client_.server;
};

int Objects() {
    int n = 0;
    engine::SceneManager::Active().Canvas()->Visit([&](engine::GameObject&) { ++n; }, true);
    return n;
}

void Report_Allocations(benchmark::State& state, long made, const char* name) {
    state.counters[name] =
        static_cast<double>(made) / static_cast<double>(std::max<long>(1, state.iterations()));
}

void BM_HeadlessFrame(benchmark::State& state) {
    Busy_Table table;
    if (!table.Ready(state))
        return;
    long made = 0;
    for (auto _ : state) {
        Counting counting;
        table.Frame();
        made += counting.Made();
    }
    Report_Allocations(state, made, "allocs/frame");
    state.counters["busy"] = table.Busy();
    state.counters["objects"] = Objects();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrame(benchmark::State& state) {
    Busy_Table table;
    if (!table.Ready(state))
        return;
    bench_app::Software_Frames(state, [&table] { table.Frame(); });
    state.counters["busy"] = table.Busy();
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderDeskScreen(benchmark::State& state) {
    Busy_Table table;
    if (!table.Ready(state))
        return;
    long made = 0;
    for (auto _ : state) {
        Counting counting;
        table.controller->Render_Desk_Screen();
        made += counting.Made();
    }
    Report_Allocations(state, made, "allocs/call");
}
BENCHMARK(BM_RenderDeskScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
