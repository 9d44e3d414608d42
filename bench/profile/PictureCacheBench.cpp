// The picture cache behind every player picture (target for a hit: at most
// 20 µs): a hit in memory among 500 cached pictures, a picture component
// redrawn from such a hit (one headless frame of a canvas holding it), and
// for comparison a hit on disk (a 128 × 128 PNG read and decoded).
//
//   build/main/bench/profile/bench_profile

#include "profile/TImage_Urls.h"
#include "profile/TProFile_Image.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

std::string Url(int i) {
    return "https://127.0.0.1:19501/photo/" + std::to_string(10000000 + i) + ".jpg";
}

engine::TexturePtr Picture(int i) {
    auto t = std::make_shared<engine::Texture>(128, 128);
    for (std::size_t p = 0; p < t->rgba.size(); ++p)
        t->rgba[p] = static_cast<std::uint8_t>(p * 7 + static_cast<std::size_t>(i));
    return t;
}

struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tessaro-bench-pictures-" + std::to_string(::getpid()));
    Folder() {
        engine::Debug::SetSink([](std::string_view) {});
        engine::Application::SetPersistentDataPath(path);
        TImage_Urls::Reset();
        for (int i = 0; i < 500; ++i)
            TImage_Urls::Add_Sprite(Url(i), Picture(i), i == 0);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_MemoryHit(benchmark::State& state) {
    Folder folder;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TImage_Urls::Get_Sprite(Url(i)));
        i = (i + 37) % 500;
    }
}
BENCHMARK(BM_MemoryHit);

void BM_ComponentRedrawFromMemory(benchmark::State& state) {
    Folder folder;
    engine::headless::Headless::Reset();
    auto* image = TProFile_Image::Add(*engine::SceneManager::Active().Canvas(), "ProFile_Image", {0, 0}, 96);
    int i = 0;
    for (auto _ : state) {
        image->Show(1, -2, Url(i));
        engine::headless::Headless::Step();
        i = (i + 37) % 500;
    }
    engine::headless::Headless::Reset();
}
BENCHMARK(BM_ComponentRedrawFromMemory)->Unit(benchmark::kMicrosecond);

void BM_DiskHit(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        TImage_Urls::Reset(); // the next run of the program
        state.ResumeTiming();
        benchmark::DoNotOptimize(TImage_Urls::Get_Sprite(Url(0)));
    }
}
BENCHMARK(BM_DiskHit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
