// Frames of a table-sized scene (about 300 objects of the real art) on the
// software renderer: the drawing alone, and the whole frame with pieces
// moving and a window scaling in. 60 frames a second leaves 16.7 ms. It
// stops with an error when the art is missing. The figures in README.md
// beside this file come from:
//   taskset -c 12 build/sdl/bench/app/bench_app_frames

#include "RequireAssets.h"
#include "TableScene.h"

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"
#include "shell/UiKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using engine::headless::Headless;

// Keeps a few objects moving the way a table's sequences do: chips flying
// (same size, new place) and a dialog scaling in (new size every frame).
class Motion : public engine::Component {
protected:
    void Update() override {
        ++frame_;
        engine::GameObject* canvas = gameObject();
        for (std::size_t i = canvas->childCount() - 13; i < canvas->childCount() - 3; ++i) {
            auto* rt = canvas->GetChild(i)->rectTransform();
            rt->anchoredPosition.x += std::sin(frame_ * 0.1f) * 4;
        }
        auto* dialog = canvas->GetChild(canvas->childCount() - 1)->rectTransform();
        const float s = 0.5f + 0.5f * std::fabs(std::sin(frame_ * 0.05f));
        dialog->localScale = {s, s, 1};
    }

private:
    int frame_ = 0;
};

struct Table {
    std::unique_ptr<engine::SdlRenderer> renderer;
    int objects = 0;

    Table(int width, int height) {
        Headless::Reset();
        RequireAssets("bench_app_frames");
        engine::GameObject* canvas = engine::SceneManager::Active().Canvas();
        objects = BuildTableScene(*canvas);
        renderer = engine::SdlRenderer::CreateOffscreen(
            width, height, engine::SdlFonts::FindDefault().value_or(engine::SdlFonts::Face{}));
        renderer->UpdateScreen();
        Headless::Step();
        for (int i = 0; i < 3; ++i) {
            renderer->Draw(); // pictures decoded, scaled copies made
        }
    }
    ~Table() {
        engine::Loop::SetRenderer({});
        renderer.reset();
        Headless::Reset();
    }
};

void BM_DrawTableScene(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        table.renderer->Draw();
    }
    state.counters["objects"] = table.objects;
    state.counters["drawn"] = table.renderer->drawnLastFrame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawTableScene)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TableFrameWithMotion(benchmark::State& state) {
    Table table(1280, 720);
    engine::GameObject* canvas = engine::SceneManager::Active().Canvas();
    // A dialog over the table, the one that scales.
    RequirePicture("bench_app_frames", "UI/Dialog",
                   UiKit::Picture(*canvas, "Dialog", {0, 0}, {620, 420}, "UI/Dialog")->sprite != nullptr);
    canvas->AddComponent<Motion>();
    engine::Loop::SetRenderer([&] { table.renderer->Draw(); });
    for (auto _ : state) {
        Headless::Step();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableFrameWithMotion)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
