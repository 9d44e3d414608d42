// Frames drawn only where they changed: the offscreen output, redrawn in
// part, against a second output that draws every one of the same frames
// whole (the same pictures asked for in the same frames, so both have the
// same copies made) and through SDL's blitters alone, where the first draws
// fills and one-to-one copies itself. They must agree pixel for pixel.

#include "RenderFixture.h"

#include "engine/RectMask.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

#include <cstring>

namespace {

class PartialRedraw : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Output(640, 360); // half the canvas: places fall between pixels
        whole_ = engine::SdlRenderer::CreateOffscreen(640, 360, face_.value_or(engine::SdlFonts::Face{}));
        ASSERT_TRUE(whole_);
        whole_->SetDirectDrawing(false);
    }
    void TearDown() override {
        whole_.reset();
        RenderTest::TearDown();
    }

    // One frame: the partial output draws what changed; when it drew, the
    // other draws the frame whole, and the two are compared.
    bool Step(const std::string& what) {
        engine::headless::Headless::Step();
        if (!renderer_->DrawChanged()) {
            return false;
        }
        whole_->Draw();
        const engine::Texture part = renderer_->ReadPixels(), whole = whole_->ReadPixels();
        int differ = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                if (std::memcmp(part.Pixel(x, y), whole.Pixel(x, y), 4) != 0) {
                    if (differ++ == 0) {
                        first_x = x;
                        first_y = y;
                    }
                }
            }
        }
        EXPECT_EQ(differ, 0) << what << ": first at " << first_x << "," << first_y;
        return true;
    }

    static bool Within(const SDL_Rect& r, const Box& box) {
        return r.x >= box.x0 && r.y >= box.y0 && r.x + r.w <= box.x1 && r.y + r.h <= box.y1;
    }

    std::unique_ptr<engine::SdlRenderer> whole_;
};

TEST_F(PartialRedraw, AMovingBarABlinkingSpriteAndACountdownMatchAWholeFrame) {
    Backdrop();
    auto* panel = Node("Panel", *Canvas(), {0, -100}, {700, 160})->AddComponent<engine::Image>();
    panel->sprite = Ramp("Panel", 70, 16);
    // The bar drains from the right, a fraction of a pixel a frame.
    auto* bar = Node("Bar", *panel->gameObject(), {0, -30}, {560, 24})->AddComponent<engine::Image>();
    bar->sprite = Ramp("Bar", 56, 4);
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->SetFillAmount(1);
    // A turned picture over the bar's left end (drawn as triangles), a
    // mirrored one that its end reaches, and a text that reaches past its
    // rectangle, across the edges of the bar's redrawn part.
    auto* turned = Node("Turned", *panel->gameObject(), {-250, -20}, {90, 60})->AddComponent<engine::Image>();
    turned->sprite = Ramp("Turned", 9, 6);
    turned->rectTransform()->localRotation = 20;
    auto* mirrored =
        Node("Mirrored", *panel->gameObject(), {150, -10}, {70, 50})->AddComponent<engine::Image>();
    mirrored->sprite = Ramp("Mirrored", 7, 5);
    mirrored->rectTransform()->localScale = {-1, 1, 1};
    auto* count = Node("Count", *panel->gameObject(), {200, 30}, {40, 30})->AddComponent<engine::Text>();
    count->fontSize = 28;
    count->text = "剩餘 15 秒";
    // A list's clipped part, and a blinking sprite of its own.
    auto* list = Node("List", *Canvas(), {-300, 200}, {300, 100});
    list->AddComponent<engine::RectMask>();
    auto* row = Node("Row", *list, {60, 0}, {400, 60})->AddComponent<engine::Image>();
    row->sprite = Ramp("Row", 40, 6);
    engine::GameObject* blink = Node("Blink", *Canvas(), {400, 200}, {80, 80});
    blink->AddComponent<engine::Image>()->sprite = Ramp("Blink", 8, 8);

    ASSERT_TRUE(Step("the first frame"));
    EXPECT_EQ(renderer_->redrawn().w * renderer_->redrawn().h, 640 * 360);
    int drawn = 0, partial = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        bar->SetFillAmount(1.0f - 0.0015f * static_cast<float>(frame));
        std::string what = "frame " + std::to_string(frame);
        if (frame % 20 == 0) {
            blink->SetActive(!blink->activeSelf());
            what += ", the sprite blinks";
        }
        if (frame % 45 == 0) {
            count->text = "剩餘 " + std::to_string(15 - frame / 45) + " 秒";
            what += ", the count goes down";
        }
        if (frame == 70) {
            row->rectTransform()->anchoredPosition = {90, 10}; // under the list's clip
            what += ", the row moves";
        }
        if (frame == 90) {
            blink->SetSiblingIndex(0); // behind everything: what covers what changes
            what += ", the sprite goes to the back";
        }
        if (Step(what)) {
            ++drawn;
            const SDL_Rect r = renderer_->redrawn();
            partial += r.w * r.h < 640 * 360;
        }
    }
    // About 0.4 of a pixel a frame (63 whole pixels in 150 frames): a frame
    // that moves its end by no whole pixel is not drawn.
    EXPECT_LT(drawn, 80);
    EXPECT_GE(partial, drawn - 6) << "the blinks, the count and the row's move as parts too";
}

TEST_F(PartialRedraw, OnlyTheChangedPartIsDrawnAgain) {
    Backdrop();
    auto* bar = Node("Bar", *Canvas(), {0, -100}, {560, 24})->AddComponent<engine::Image>();
    bar->color = engine::Color{0.9f, 0.6f, 0.2f, 1};
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    engine::GameObject* blink = Node("Blink", *Canvas(), {400, 200}, {80, 80});
    blink->AddComponent<engine::Image>()->sprite = Ramp("Blink", 8, 8);
    ASSERT_TRUE(Step("the first frame"));
    bar->SetFillAmount(0.95f);
    ASSERT_TRUE(Step("the second frame")); // the sprite's copy at its size is made

    struct Case {
        const char* what;
        std::function<void()> change;
        Box within; // output pixels (the canvas is twice the output)
    };
    const Case cases[] = {
        {"the bar loses pixels at its right end",
         [&] { bar->SetFillAmount(0.9f); },
         {320 - 140, 222, 320 + 140, 238}},
        {"the sprite goes", [&] { blink->SetActive(false); }, {499, 59, 541, 101}},
        {"the sprite comes back", [&] { blink->SetActive(true); }, {499, 59, 541, 101}},
    };
    for (const Case& c : cases) {
        c.change();
        ASSERT_TRUE(Step(c.what)) << c.what;
        const SDL_Rect r = renderer_->redrawn();
        EXPECT_TRUE(Within(r, c.within)) << c.what << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_FALSE(Step(c.what + std::string(", then nothing"))) << c.what;
    }
}

// Changes far apart (a turn's mark at one seat, a countdown at another) are
// drawn as parts of their own, not as one rectangle over all between them;
// parts that come to overlap are drawn as one, so no pixel is drawn twice.
TEST_F(PartialRedraw, ChangesFarApartAreDrawnAsPartsOfTheirOwn) {
    Backdrop();
    auto* panel = Node("Panel", *Canvas(), {0, 0}, {900, 500})->AddComponent<engine::Image>();
    panel->sprite = Ramp("Panel", 90, 50);
    engine::GameObject* left = Node("Left", *Canvas(), {-560, 300}, {80, 80});
    left->AddComponent<engine::Image>()->sprite = Ramp("Left", 8, 8);
    engine::GameObject* right = Node("Right", *Canvas(), {560, -300}, {80, 80});
    right->AddComponent<engine::Image>()->sprite = Ramp("Right", 8, 8);
    auto* count = Node("Count", *Canvas(), {540, 300}, {120, 40})->AddComponent<engine::Text>();
    count->fontSize = 28;
    count->text = "15";
    ASSERT_TRUE(Step("the first frame"));
    count->text = "16";
    ASSERT_TRUE(Step("the second frame")); // the pictures' copies at their sizes are made

    struct Case {
        const char* what;
        std::function<void()> change;
        int parts;
    };
    const Case cases[] = {
        {"two corners blink", [&] { left->SetActive(false), right->SetActive(false); }, 2},
        {"and a third part counts down",
         [&] { left->SetActive(true), right->SetActive(true), count->text = "14"; }, 3},
        {"a part moves onto another one",
         [&] {
             right->rectTransform()->anchoredPosition = {540, 300}, count->text = "13";
         },
         2},
    };
    for (const Case& c : cases) {
        c.change();
        ASSERT_TRUE(Step(c.what)) << c.what;
        const engine::SdlFrameCommands::Stats& drawn = renderer_->drawStats();
        EXPECT_FALSE(drawn.whole) << c.what << ": " << drawn.Text();
        EXPECT_EQ(drawn.parts, c.parts) << c.what << ": " << drawn.Text();
        EXPECT_LT(drawn.area_pixels, 640 * 360 / 20) << c.what;
    }
}

// Under a window's shade that fades in and a window that scales in, the
// table stays as it is: its pixels come from the layer kept of them, until
// something on it changes.
TEST_F(PartialRedraw, WhatLiesUnderAFadingShadeIsDrawnFromItsLayer) {
    Backdrop();
    std::vector<engine::GameObject*> pieces;
    for (int i = 0; i < 24; ++i) {
        const engine::Vec2 at{-550.0f + 100.0f * static_cast<float>(i % 12), i < 12 ? 150.0f : -150.0f};
        pieces.push_back(Node("Piece", *Canvas(), at, {180, 260}));
        pieces.back()->AddComponent<engine::Image>()->sprite = Ramp("Piece", 18, 26);
    }
    auto* shade = Node("Shade", *Canvas(), {0, 0}, {1280, 720})->AddComponent<engine::Image>();
    shade->sprite = Ramp("Shade", 64, 36, true);
    shade->color = {0, 0, 0, 0};
    auto* window = Node("Window", *Canvas(), {0, 0}, {700, 400})->AddComponent<engine::Image>();
    window->sprite = Ramp("Window", 70, 40);
    auto* title = Node("Title", *window->gameObject(), {0, 150}, {400, 60})->AddComponent<engine::Text>();
    title->fontSize = 40;
    title->text = "離開遊戲?";
    ASSERT_TRUE(Step("the first frame"));
    int from_layer = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        const float t = static_cast<float>(frame) / 30;
        shade->color.a = 0.5f * t;
        const float s = std::min(1.0f, 0.3f + t);
        window->rectTransform()->localScale = {s, s, 1};
        std::string what = "frame " + std::to_string(frame);
        if (frame == 12 || frame == 20) {
            pieces[static_cast<std::size_t>(frame)]->rectTransform()->anchoredPosition = {0, -300};
            what += ", a piece under the shade moves";
        }
        if (Step(what)) {
            from_layer += renderer_->drawStats().from_layer > 0;
        }
    }
    EXPECT_GE(from_layer, 20) << "the frames that change only the shade and the window";
}

} // namespace
