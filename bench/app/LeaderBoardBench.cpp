// The leaderboard of 10,000 players scrolled at a fling's speed (3,000 units
// a second), headless: the cost of a frame (logic only), how many row cells
// exist, and whether memory stays flat over a scroll from the top to the
// bottom and back.
//
//   build/main/bench/app/bench_app_leaderboard --benchmark_min_time=2
//
// Figures recorded in the closing note of the lobby work (15-core shared AMD
// EPYC VM, one core).

#include "engine/ListView.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TLeaderBoard_Window.h"
#include "shell/TShell_Templates.h"
#include "support/Resident_Memory.h"

#include <benchmark/benchmark.h>

namespace {

using engine::headless::Headless;

using test_support::Resident_Kb;

void BM_LeaderBoardFling(benchmark::State& state) {
    Headless::Reset();
    TShell_Templates::Register();
    TLeaderBoard_Window::Register_Templates();
    TLeaderBoard_Datas& board = TLeaderBoard_Datas::Instance();
    board.Total_CC(10000);
    TLeaderBoard_Window* window = TLeaderBoard_Window::Instance();
    window->Show(nullptr);
    Headless::Step();
    engine::ListView* list =
        THelper::GetChild_Component<engine::ListView>(window->gameObject(), "Scroller", true);
    const float step = 3000.0f / 60.0f;
    float position = 0;
    float direction = 1;
    long rss_start = 0;
    for (auto _ : state) {
        position += direction * step;
        if (position > list->scrollSize() || position < 0) {
            direction = -direction;
            position += 2 * direction * step;
            if (rss_start == 0)
                rss_start = Resident_Kb();
        }
        list->SetScrollPosition(position);
        Headless::Step();
    }
    state.counters["cells"] = list->createdCellCount();
    state.counters["rows_cached"] = static_cast<double>(board.Rows().size());
    state.counters["rss_kb_after_first_pass"] = static_cast<double>(rss_start);
    state.counters["rss_kb_end"] = static_cast<double>(Resident_Kb());
}
BENCHMARK(BM_LeaderBoardFling)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
