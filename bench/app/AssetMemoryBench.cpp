// Resident memory of the client's engine with every asset of the catalogue
// loaded: the handles, then every picture decoded and drawn once by the
// software renderer at 1280 x 720, then every effect converted for the mixer
// (run it with SDL_AUDIODRIVER=dummy where there is no sound card). The
// renderer and the mixer keep what they converted within their budgets. Prints the
// resident size (VmRSS) and its peak (VmHWM) after each step. It stops with
// an error when the assets are missing. The figures in README.md beside this
// file come from:
//   SDL_AUDIODRIVER=dummy taskset -c 11-14 build/sdl/bench/app/bench_app_memory

#include "RequireAssets.h"
#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlMixer.h"
#include "engine/sdl/SdlRenderer.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + std::string(key).size());
        }
    }
    return -1;
}

void Print(const char* step) {
    std::printf("%-44s RSS %7.1f MB   peak %7.1f MB\n", step, StatusKb("VmRSS:") / 1024.0,
                StatusKb("VmHWM:") / 1024.0);
}

} // namespace

int main() {
    using engine::Resources;
    engine::headless::Headless::Reset();
    RequireAssets("bench_app_memory");
    Print("start");
    auto renderer = engine::SdlRenderer::CreateOffscreen(
        1280, 720, engine::SdlFonts::FindDefault().value_or(engine::SdlFonts::Face{}));
    renderer->UpdateScreen();
    renderer->Draw();
    Print("offscreen renderer and font");

    std::ifstream catalogue(Resources::AssetsFolder() / "catalogue.tsv");
    std::vector<engine::SpritePtr> sprites;
    std::vector<engine::AudioClipPtr> clips;
    std::string line;
    while (std::getline(catalogue, line)) {
        std::istringstream fields(line);
        std::string kind, path;
        std::getline(fields, kind, '\t');
        std::getline(fields, path, '\t');
        if (kind == "sprite") {
            sprites.push_back(Resources::LoadSprite(path));
            RequirePicture("bench_app_memory", path.c_str(), sprites.back() != nullptr);
        } else if (kind == "sprite-folder") {
            for (auto& s : Resources::LoadSprites(path)) {
                sprites.push_back(s);
            }
        } else if (kind == "clip") {
            clips.push_back(Resources::LoadAudioClip(path));
        } else if (kind == "music") {
            Resources::LoadAudioClip(path);
        } else if (kind == "text") {
            Resources::LoadText(path);
        }
    }
    std::printf("%zu pictures, %zu sounds\n", sprites.size(), clips.size());
    Print("every asset loaded (handles)");

    // Each picture drawn once, 8 at a time (a window's worth), at its size on the canvas (half
    // its pixels: the art is made for twice the canvas).
    engine::GameObject* canvas = engine::SceneManager::Active().Canvas();
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < sprites.size(); i += 8) {
        engine::GameObject* batch = engine::GameObject::Create("Batch", canvas);
        for (std::size_t j = i; j < std::min(sprites.size(), i + 8); ++j) {
            if (!sprites[j]) {
                continue;
            }
            auto* image = engine::GameObject::Create("Picture", batch)->AddComponent<engine::Image>();
            image->sprite = sprites[j];
            image->rectTransform()->sizeDelta = {sprites[j]->width() / 2.0f, sprites[j]->height() / 2.0f};
            ++drawn;
        }
        engine::headless::Headless::Step();
        renderer->Draw();
        engine::GameObject::Destroy(batch);
        engine::headless::Headless::Step();
    }
    std::printf("%zu pictures drawn\n", drawn);
    Print("every picture decoded and drawn once");

    std::printf("%zu pictures kept, %.1f MB of uploads\n", renderer->pictures().uploads(),
                renderer->pictures().pixels() * 4 / 1048576.0);

    // Every effect as the mixer plays it (music is streamed from its file).
    if (engine::SdlMixer::Open()) {
        auto device = std::make_unique<engine::SdlAudioDevice>();
        std::size_t chunks = 0;
        for (const auto& clip : clips) {
            chunks += device->ChunkFor(clip, 1.0f) != nullptr;
        }
        std::printf("%zu effects converted, %zu kept (%.1f MB)\n", chunks, device->cachedChunks(),
                    device->cachedBytes() / 1048576.0);
        Print("every effect decoded for the mixer");
        device.reset(); // its chunks go while the device is open
        engine::SdlMixer::Close();
    }
    renderer.reset();
    return 0;
}
