#pragma once

// The figures of a drawn screen that the compass holds against a bare SDL2
// program: frame times (median and 99th percentile) and what a frame draws
// (pictures and texts, as the renderer would: visible, not transparent).

#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Loop.h"
#include "engine/Text.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace bench_app {

// The p-th fraction (0.5 median, 0.99) of the times; 0 for none.
inline double Percentile(std::vector<double> ms, double p) {
    if (ms.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1));
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(at), ms.end());
    return ms[at];
}

// "median_ms", "p99_ms", "pictures", "texts" and "picture_side" of the frame
// times and the screen now.
inline void Report_Frames(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    int pictures = 0, texts = 0;
    std::vector<double> areas;
    for (const engine::DrawItem& item : engine::DrawList::Build()) {
        if (item.image && item.image->sprite && item.image->color.a > 0) {
            ++pictures;
            areas.push_back(static_cast<double>(item.bounds.width * item.bounds.height));
        }
        texts += item.text && item.text->color.a > 0 && !item.text->text.empty();
    }
    state.counters["pictures"] = pictures;
    state.counters["texts"] = texts;
    // The side of a square as big as the mean picture, the largest (the
    // backdrop) left out: the size the bare program draws its pictures at.
    std::sort(areas.begin(), areas.end());
    if (!areas.empty())
        areas.pop_back();
    double sum = 0;
    for (double a : areas)
        sum += a;
    state.counters["picture_side"] = areas.empty() ? 0 : std::sqrt(sum / static_cast<double>(areas.size()));
}

// Times each `frame()` drawn by SDL's software renderer at 1280 x 720 (after
// ten that decode the pictures and make their scaled copies) and reports
// them with Report_Frames and "drawn" (the renderer's count).
template <class Frame> void Software_Frames(benchmark::State& state, Frame frame) {
    auto renderer = engine::SdlRenderer::CreateOffscreen(
        1280, 720, engine::SdlFonts::FindDefault().value_or(engine::SdlFonts::Face{}));
    renderer->UpdateScreen();
    engine::Loop::SetRenderer([&] { renderer->Draw(); });
    for (int i = 0; i < 10; ++i)
        frame();
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (ms.size() < ms.capacity())
            ms.push_back(took.count());
    }
    engine::Loop::SetRenderer({});
    Report_Frames(state, ms);
    state.counters["drawn"] = renderer->drawnLastFrame();
}

} // namespace bench_app
