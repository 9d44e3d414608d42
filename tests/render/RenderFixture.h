#pragma once

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/headless/Headless.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindowState.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

// Offscreen frames of the SDL backend's software renderer: no display, no
// SDL_Init. The scene is the headless engine's; a full-canvas backdrop of a
// known colour tells the canvas from the black bars around it.
class RenderTest : public ::testing::Test {
public:
    static constexpr std::uint8_t kBackdrop[3] = {20, 40, 120};

    struct Pixel {
        int r = 0, g = 0, b = 0, a = 0;
    };
    // A pixel area of the frame, x and y from the top left, half-open.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    static engine::GameObject* Node(const char* name, engine::GameObject& parent, engine::Vec2 position,
                                    engine::Vec2 size) {
        engine::GameObject* o = engine::GameObject::Create(name, &parent);
        o->rectTransform()->anchoredPosition = position;
        o->rectTransform()->sizeDelta = size;
        return o;
    }

    // A picture with an alpha ramp (none when opaque) and a colour that
    // changes across it, so that any pixel drawn from the wrong place or
    // blended twice shows.
    static engine::SpritePtr Ramp(const char* name, int w, int h, bool opaque = false) {
        return Painted(name, w, h, [w, h, opaque](int x, int y, std::uint8_t* p) {
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x + y) % 256);
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(80 + (x * 175 / w));
        });
    }

    // A picture in memory, each pixel's RGBA given by `paint`.
    static engine::SpritePtr Painted(const char* name, int w, int h,
                                     const std::function<void(int x, int y, std::uint8_t* rgba)>& paint) {
        auto texture = std::make_shared<engine::Texture>(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                paint(x, y, texture->Pixel(x, y));
            }
        }
        return engine::Sprite::FromTexture(name, texture);
    }

protected:
    void SetUp() override {
        engine::headless::Headless::Reset();
        face_ = engine::SdlFonts::FindDefault();
    }

    void TearDown() override {
        renderer_.reset();
        engine::headless::Headless::Reset();
        if (TTF_WasInit()) {
            TTF_Quit();
        }
    }

    // The output to draw into; the engine's screen follows its size.
    engine::SdlRenderer& Output(int width = 1280, int height = 720) {
        renderer_ =
            engine::SdlRenderer::CreateOffscreen(width, height, face_.value_or(engine::SdlFonts::Face{}));
        EXPECT_TRUE(renderer_);
        renderer_->UpdateScreen();
        return *renderer_;
    }

    engine::GameObject* Canvas() { return engine::SceneManager::Active().Canvas(); }

    // A full-canvas image of the backdrop colour, first under "Canvas".
    void Backdrop() {
        auto* image = Node("Backdrop", *Canvas(), {0, 0}, {0, 0})->AddComponent<engine::Image>();
        image->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
        image->color = {kBackdrop[0] / 255.0f, kBackdrop[1] / 255.0f, kBackdrop[2] / 255.0f, 1};
    }

    // One frame of the engine (components start), then the drawing read back.
    engine::Texture Frame() {
        engine::headless::Headless::Step();
        renderer_->Draw();
        return renderer_->ReadPixels();
    }

    static Pixel At(const engine::Texture& frame, int x, int y) {
        const std::uint8_t* p = frame.Pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    static bool IsBackdrop(const Pixel& p, int tolerance = 2) {
        return std::abs(p.r - kBackdrop[0]) <= tolerance && std::abs(p.g - kBackdrop[1]) <= tolerance &&
               std::abs(p.b - kBackdrop[2]) <= tolerance;
    }

    // Pixels of `box` (clipped to the frame) for which `test` holds.
    static int Count(const engine::Texture& frame, Box box, const std::function<bool(const Pixel&)>& test) {
        int n = 0;
        for (int y = std::max(0, box.y0); y < std::min(frame.height, box.y1); ++y) {
            for (int x = std::max(0, box.x0); x < std::min(frame.width, box.x1); ++x) {
                n += test(At(frame, x, y));
            }
        }
        return n;
    }

    // The bounds of the pixels for which `test` holds; none when there are none.
    static std::optional<Box> Bounds(const engine::Texture& frame,
                                     const std::function<bool(const Pixel&)>& test) {
        std::optional<Box> b;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (!test(At(frame, x, y))) {
                    continue;
                }
                if (!b) {
                    b = Box{x, y, x + 1, y + 1};
                }
                b->x0 = std::min(b->x0, x);
                b->y0 = std::min(b->y0, y);
                b->x1 = std::max(b->x1, x + 1);
                b->y1 = std::max(b->y1, y + 1);
            }
        }
        return b;
    }

    // The frame's pixels outside `box`, all of them (bars included).
    static int CountOutside(const engine::Texture& frame, Box box,
                            const std::function<bool(const Pixel&)>& test) {
        return Count(frame, {0, 0, frame.width, frame.height}, test) - Count(frame, box, test);
    }

    std::optional<engine::SdlFonts::Face> face_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

// A real window on SDL's dummy video driver (no display needed), 1280 x 720
// and drawn in software, with its input and its state.
class WindowTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        engine::SdlRenderer::WindowOptions options;
        options.drawing = engine::SdlRenderer::Drawing::Software;
        renderer_ = engine::SdlRenderer::CreateWindow(options, face_.value_or(engine::SdlFonts::Face{}));
        ASSERT_TRUE(renderer_);
        window_ = std::make_unique<engine::SdlWindowState>(renderer_->window(), false);
        input_ = std::make_unique<engine::SdlInput>(*renderer_, window_.get());
        renderer_->UpdateScreen();
    }
    void TearDown() override {
        input_.reset();
        window_.reset();
        renderer_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::unsetenv("SDL_VIDEODRIVER");
        RenderTest::TearDown();
    }

    std::unique_ptr<engine::SdlWindowState> window_;
    std::unique_ptr<engine::SdlInput> input_;
};
