// The seats' busiest moments, one headless frame each (target: at most 0.3 ms):
// the chips of a self-drawn win in flight (three payers, each paying an amount
// that makes the capped 40 chips) over the four seat panels, and an emote
// playing on all four seats at once.
//
//   build/main/bench/table/bench_table

#include "table/TChip_Image.h"
#include "table/TChip_Transfer.h"
#include "table/TTessaro_Player.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "session/TUser.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Cmds.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using engine::headless::Headless;

constexpr std::array<engine::Vec2, 4> kSeats{{{-470, -300}, {482, 112}, {340, 290}, {-482, 112}}};

std::array<TTessaro_Player*, 4> Table_Of_Four() {
    engine::Debug::SetSink([](std::string_view) {});
    Headless::Reset();
    TChip_Image::Register_Template();
    engine::GameObject& canvas = *engine::SceneManager::Active().Canvas();
    std::array<TTessaro_Player*, 4> seats{};
    for (int s = 0; s < 4; ++s) {
        seats[static_cast<std::size_t>(s)] =
            TTessaro_Player::Add(canvas, s, kSeats[static_cast<std::size_t>(s)]);
        TUser user(100 + s);
        user.NickName = "Player " + std::to_string(s);
        TCmd_Player player;
        player.Id = user.Id;
        player.Chip = 123456 * (s + 1);
        seats[static_cast<std::size_t>(s)]->Update(&user, player, s == 0, 2, true);
    }
    Headless::Step();
    return seats;
}

engine::Vec2 At(const TTessaro_Player* seat) {
    const engine::Vec3 p = seat->ProFile_Position();
    return {p.x, p.y};
}

void BM_SelfDrawnWinChipsInFlight(benchmark::State& state) {
    const auto seats = Table_Of_Four();
    engine::GameObject* content =
        UiKit::Node(*engine::SceneManager::Active().Canvas(), "Content", {}, {1280, 720});
    content->rectTransform()->localScale = {0.56f, 0.56f, 1};
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 120 == 0) // a new win every two seconds: the chips of the last are gone by then
            for (int payer = 1; payer < 4; ++payer)
                TChip_Transfer::Display_Chip_Anim(*content, At(seats[static_cast<std::size_t>(payer)]),
                                                  At(seats[0]), 9999990);
        Headless::Step();
    }
    Headless::Reset();
}
BENCHMARK(BM_SelfDrawnWinChipsInFlight)->Unit(benchmark::kMicrosecond);

void BM_EmoteOnAllFourSeats(benchmark::State& state) {
    const auto seats = Table_Of_Four();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0)
            for (TTessaro_Player* seat : seats)
                seat->Display_Feeling(frame % 20);
        Headless::Step();
    }
    Headless::Reset();
}
BENCHMARK(BM_EmoteOnAllFourSeats)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
