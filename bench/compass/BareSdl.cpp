// The platform's own cost: a bare SDL2 program, no engine of ours, that draws
// as many pictures and texts as one of the client's screens with SDL's
// software renderer on a 1280 x 720 surface (no display), the way a plain
// SDL program does it: every picture a texture loaded once from the assets'
// PNG files, scaled once to its size on the screen (the first one the
// background over the whole screen, the others squares of --side pixels,
// 96 by default) and copied to its
// place each frame, every text rendered once by SDL_ttf with the client's
// font and copied each frame.
//
//   bench_compass_bare PICTURES TEXTS [--side PIXELS] [--frames N] [--idle SECONDS] [--scale-each-frame]
//                      [ignored client flags...]
//
// Prints "First frame drawn after N ms" (from the start of main, as the
// client counts), then with --frames N > 1 "Frames: N, median M ms, p99 P ms"
// over the frames after the first, then with --idle S "Idle: redrawing C %,
// waiting W %" (CPU of one core while the screen stays the same for S
// seconds at 60 frames a second: redrawn every frame, and not redrawn with
// the loop only waiting for events). bench_app_startup runs it as it runs the
// client (--program), so start-up and peak resident memory are measured the
// same way; compass.sh beside this file puts the figures side by side.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CJK font the client finds (Noto Sans CJK TC is face 3 of its file).
std::string Font_File() {
    std::string file;
    if (!FcInit())
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK TC:style=Regular"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The PNG files of the assets, background first, the rest in name order.
std::vector<fs::path> Pictures(std::size_t count) {
    const fs::path assets = TESSARO_ASSETS_DIR;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(assets / "UI"))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    files.insert(files.begin(), assets / "BackGround" / "BackGround1.fw.png");
    files.resize(std::min(count, files.size()));
    return files;
}

struct Drawn {
    SDL_Texture* texture = nullptr;
    SDL_Rect to{};
};

class Screen {
public:
    Screen(int pictures, int texts, int side) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_)
            return;
        const auto files = Pictures(static_cast<std::size_t>(pictures));
        for (int i = 0; i < pictures && !files.empty(); ++i) {
            // More pictures than files: the same textures again, elsewhere.
            const fs::path& file = files[static_cast<std::size_t>(i) % files.size()];
            const SDL_Rect to =
                i == 0 ? SDL_Rect{0, 0, kWidth, kHeight}
                       : SDL_Rect{(i * 97) % (kWidth - side), (i * 53) % (kHeight - side), side, side};
            SDL_Texture* texture = nullptr;
            if (i < static_cast<int>(files.size())) {
                texture = Load_At(file, to.w, to.h);
                owned_.push_back(texture);
            } else {
                texture = items_[static_cast<std::size_t>(i) % files.size()].texture;
            }
            items_.push_back({texture, to});
        }
        TTF_Font* font = TTF_OpenFontIndex(Font_File().c_str(), 24, 3);
        for (int i = 0; font && i < texts; ++i) {
            const std::string line = "玩家" + std::to_string(i) + " 12.5K";
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 230, 160, 255});
            if (!text)
                continue;
            texts_.push_back(
                {SDL_CreateTextureFromSurface(renderer_, text),
                 SDL_Rect{(i * 131) % (kWidth - text->w), (i * 37) % (kHeight - text->h), text->w, text->h}});
            SDL_FreeSurface(text);
        }
        if (font)
            TTF_CloseFont(font);
    }
    ~Screen() {
        for (SDL_Texture* texture : owned_)
            SDL_DestroyTexture(texture);
        for (const Drawn& d : texts_)
            SDL_DestroyTexture(d.texture);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (surface_)
            SDL_FreeSurface(surface_);
    }
    bool Ok() const { return renderer_ != nullptr; }

    // The picture scaled once to the size it is drawn at, as a software
    // renderer wants it (scaling a copy every frame costs more than the rest
    // of the frame; --scale-each-frame shows it).
    SDL_Texture* Load_At(const fs::path& file, int w, int h) {
        SDL_Surface* source = IMG_Load(file.c_str());
        if (!source)
            return nullptr;
        if (scale_each_frame || (source->w == w && source->h == h)) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, source);
            SDL_FreeSurface(source);
            return texture;
        }
        SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(source, nullptr, sized, nullptr);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, sized);
        SDL_FreeSurface(sized);
        SDL_FreeSurface(source);
        return texture;
    }

    static inline bool scale_each_frame = false;

    void Frame() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Drawn& d : items_)
            SDL_RenderCopy(renderer_, d.texture, nullptr, &d.to);
        for (const Drawn& d : texts_)
            SDL_RenderCopy(renderer_, d.texture, nullptr, &d.to);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> owned_;
    std::vector<Drawn> items_;
    std::vector<Drawn> texts_;
};

double Cpu_Seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU percent of one core over `seconds` at 60 frames a second.
double Idle_Cpu(Screen& screen, double seconds, bool redraw) {
    const auto frame = std::chrono::microseconds(16667);
    const double cpu = Cpu_Seconds();
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (redraw)
            screen.Frame();
        next += frame;
        std::this_thread::sleep_until(next);
    }
    return 100 * (Cpu_Seconds() - cpu) / std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

} // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PICTURES TEXTS [--frames N] [--idle SECONDS]\n", argv[0]);
        return 2;
    }
    const int pictures = std::atoi(argv[1]);
    const int texts = std::atoi(argv[2]);
    int frames = 1;
    int side = 96;
    double idle = 0;
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--side") == 0)
            side = std::clamp(std::atoi(argv[++i]), 1, kHeight / 2);
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--idle") == 0)
            idle = std::atof(argv[++i]);
    }
    for (int i = 3; i < argc; ++i)
        Screen::scale_each_frame =
            Screen::scale_each_frame || std::strcmp(argv[i], "--scale-each-frame") == 0;
    SDL_Init(SDL_INIT_EVENTS);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    {
        Screen screen(pictures, texts, side);
        if (!screen.Ok()) {
            std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
            return 1;
        }
        screen.Frame();
        std::printf("First frame drawn after %.0f ms\n", Ms(Clock::now() - started));
        std::vector<double> ms;
        for (int i = 1; i < frames; ++i) {
            const auto start = Clock::now();
            screen.Frame();
            ms.push_back(Ms(Clock::now() - start));
        }
        if (!ms.empty())
            std::printf("Frames: %zu, median %.3f ms, p99 %.3f ms\n", ms.size(), Percentile(ms, 0.5),
                        Percentile(ms, 0.99));
        if (idle > 0) {
            const double redrawing = Idle_Cpu(screen, idle, true);
            const double waiting = Idle_Cpu(screen, idle, false);
            std::printf("Idle: redrawing %.2f %%, waiting %.2f %%\n", redrawing, waiting);
        }
        std::fflush(stdout);
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
