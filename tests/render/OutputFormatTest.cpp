// Pictures and texts are uploaded in the output's pixel format, so that SDL's
// software renderer blits them without converting each pixel. Drawn into an
// ARGB output (the default) the frames must come out exactly as they do in
// an RGBA output with RGBA pictures, which is how they were drawn before:
// tinted, faded, stretched, filled, turned and mirrored pictures, texts, and
// fills, over one another.

#include "RenderFixture.h"

#include "engine/Text.h"

#include <cstring>

namespace {

class OutputFormat : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Output(640, 360); // half the canvas: places fall between pixels
        rgba_ = engine::SdlRenderer::CreateOffscreen(640, 360, face_.value_or(engine::SdlFonts::Face{}),
                                                     SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(rgba_);
    }
    void TearDown() override {
        rgba_.reset();
        RenderTest::TearDown();
    }

    // The pixels that differ between the two outputs' frames.
    int Differing(std::string* first) {
        const engine::Texture argb = renderer_->ReadPixels(), rgba = rgba_->ReadPixels();
        int differ = 0;
        for (int y = 0; y < argb.height; ++y) {
            for (int x = 0; x < argb.width; ++x) {
                if (std::memcmp(argb.Pixel(x, y), rgba.Pixel(x, y), 4) != 0 && differ++ == 0) {
                    *first = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return differ;
    }

    engine::Image* Picture(const char* name, engine::Vec2 at, engine::Vec2 size, bool opaque,
                           engine::Color color) {
        auto* image = Node(name, *Canvas(), at, size)->AddComponent<engine::Image>();
        image->sprite = Ramp(name, static_cast<int>(size.x / 4), static_cast<int>(size.y / 4), opaque);
        image->color = color;
        return image;
    }

    std::unique_ptr<engine::SdlRenderer> rgba_;
};

TEST_F(OutputFormat, FramesDrawnInArgbEqualThoseDrawnInRgba) {
    Backdrop();
    // Panels tinted a player's colour, opaque and not.
    Picture("Blue", {-400, 200}, {300, 126}, true, {0, 0, 1, 1});
    Picture("Red", {400, 200}, {300, 126}, false, {1, 0, 0, 1});
    auto* faded = Picture("Faded", {0, 250}, {400, 120}, false, {1, 1, 1, 0.6f});
    auto* growing = Picture("Growing", {-300, -150}, {200, 200}, false, {1, 1, 1, 1});
    auto* bar = Picture("Bar", {0, -40}, {560, 24}, true, {1, 1, 1, 1});
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    auto* turned = Picture("Turned", {300, -200}, {160, 100}, false, {0.5f, 1, 0.3f, 1});
    Picture("Mirrored", {150, 40}, {140, 100}, true, {1, 1, 1, 1})->rectTransform()->localScale = {-1, 1, 1};
    auto* glass = Node("Glass", *Canvas(), {-100, 0}, {500, 300})->AddComponent<engine::Image>();
    glass->color = {0.2f, 0.9f, 0.4f, 0.35f}; // a fill, no picture
    auto* label = Node("Label", *Canvas(), {0, 120}, {600, 80})->AddComponent<engine::Text>();
    label->fontSize = 40;
    label->color = {1, 0.8f, 0.2f, 1};
    label->text = "東風東局 剩餘 15 秒";
    // A window's dimming over all of it.
    auto* dim = Picture("Dim", {0, 0}, {1280, 700}, true, {0, 0, 0, 0.5f});

    for (int frame = 0; frame < 40; ++frame) {
        const float t = static_cast<float>(frame) / 39;
        const float s = 0.4f + 0.9f * t; // scaled in past its size, then held
        growing->rectTransform()->localScale = {std::min(s, 1.1f), std::min(s, 1.1f), 1};
        bar->SetFillAmount(1 - 0.6f * t);
        turned->rectTransform()->localRotation = 30 * t;
        faded->color.a = 0.2f + 0.7f * t;
        label->color.a = 1 - 0.8f * t;
        dim->gameObject()->SetActive(frame % 10 < 5);
        engine::headless::Headless::Step();
        renderer_->Draw();
        rgba_->Draw();
        std::string first;
        EXPECT_EQ(Differing(&first), 0) << "frame " << frame << ": first at " << first;
    }
}

} // namespace
