// A window scaling in is drawn through one picture of it at full size,
// scaled; it must look as the window drawn item by item at that scale, and
// the picture must follow what the window shows.

#include "RenderFixture.h"

#include "engine/FrameNotes.h"
#include "engine/Text.h"
#include "engine/Tween.h"

#include <cmath>

namespace {

constexpr const char* kMade = "window drawn into one picture";

// A picture with soft edges and colours that change across it, so that a
// pixel blended twice, darkened or drawn from the wrong place shows.
engine::SpritePtr Soft(const char* name, int w, int h, std::uint8_t tint) {
    return RenderTest::Painted(name, w, h, [w, h, tint](int x, int y, std::uint8_t* p) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
        p[0] = static_cast<std::uint8_t>(x * 255 / w);
        p[1] = tint;
        p[2] = static_cast<std::uint8_t>(y * 255 / h);
        p[3] = static_cast<std::uint8_t>(std::min(255, 60 + edge * 40));
    });
}

class GroupPicture : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Output(640, 360); // half the canvas: places fall between pixels
        Backdrop();
        // A window: a panel with soft edges, a half-see-through picture over
        // it and over its edge, a turned one, a text.
        window_ = Node("Border_Object", *Canvas(), {60, -20}, {700, 420});
        window_->rectTransform()->pivot = {0.4f, 0.6f};
        window_->AddComponent<engine::Image>()->sprite = Soft("Panel", 140, 84, 200);
        over_ = Node("Over", *window_, {300, 150}, {260, 180})->AddComponent<engine::Image>();
        over_->sprite = Soft("Over", 52, 36, 40);
        over_->color = {1, 1, 1, 0.6f};
        auto* turned = Node("Turned", *window_, {-200, -100}, {160, 90})->AddComponent<engine::Image>();
        turned->sprite = Soft("Turned", 32, 18, 120);
        turned->rectTransform()->localRotation = 25;
        auto* text = Node("Message", *window_, {0, 40}, {500, 80})->AddComponent<engine::Text>();
        text->fontSize = 40;
        text->color = {0.3f, 0.15f, 0.05f, 1};
        text->text = "確定要離開嗎?";
    }

    // The frame with the window at `scale`, while a tween holds it there
    // (drawn through its picture) or without one (item by item).
    engine::Texture At_Scale(float scale, bool tweened) {
        engine::Tween::CancelAll(window_);
        window_->rectTransform()->localScale = {scale, scale, 1};
        if (tweened) {
            engine::Tween::Scale(window_->rectTransform(), {scale, scale, 1}, 100);
        }
        return Frame();
    }

    struct Difference {
        double mean = 0;    // per channel
        double bias = 0;    // b less a, per channel: darker or lighter as a whole
        double over_32 = 0; // the share of pixels of which a channel differs by more than 32
        int most = 0;
    };
    // Over the window's pixels (those not of the backdrop in either).
    static Difference Compare(const engine::Texture& a, const engine::Texture& b) {
        Difference d;
        const auto in_a = Bounds(a, [](const Pixel& p) { return !IsBackdrop(p); });
        const auto in_b = Bounds(b, [](const Pixel& p) { return !IsBackdrop(p); });
        if (!in_a || !in_b) {
            d.most = 255;
            return d;
        }
        const Box box{std::min(in_a->x0, in_b->x0), std::min(in_a->y0, in_b->y0),
                      std::max(in_a->x1, in_b->x1), std::max(in_a->y1, in_b->y1)};
        long total = 0, far = 0, signed_total = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    signed_total += b.Pixel(x, y)[c] - a.Pixel(x, y)[c];
                    const int diff = std::abs(a.Pixel(x, y)[c] - b.Pixel(x, y)[c]);
                    total += diff;
                    worst = std::max(worst, diff);
                }
                far += worst > 32;
                d.most = std::max(d.most, worst);
            }
        }
        const double pixels = static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0);
        d.mean = static_cast<double>(total) / (pixels * 3);
        d.over_32 = static_cast<double>(far) / pixels;
        d.bias = static_cast<double>(signed_total) / (pixels * 3);
        return d;
    }

    // The edges of items are smoothed by the one scaling where, drawn alone,
    // they are cut at whole pixels: pixels along them differ, the more the
    // smaller the window. A picture blended as if its colours were straight
    // when they are times their coverage comes out darker by 5 to 7 on average.
    static void Expect_Close(const Difference& d, const std::string& what) {
        EXPECT_LT(std::abs(d.bias), 2.0) << what;
        EXPECT_LT(d.mean, 5.5) << what;
        EXPECT_LT(d.over_32, 0.06) << what << ", most " << d.most;
    }

    engine::GameObject* window_ = nullptr;
    engine::Image* over_ = nullptr;
};

TEST_F(GroupPicture, ScaledWindowMatchesItsItemsDrawnOneByOne) {
    // Scaling in, the overshoot of an elastic ease, and scaling out.
    for (float scale : {0.2f, 0.25f, 0.5f, 0.8f, 0.97f, 1.1f}) {
        const engine::Texture items = At_Scale(scale, false);
        engine::FrameNotes::Take();
        const engine::Texture picture = At_Scale(scale, true);
        EXPECT_NE(engine::FrameNotes::Take().find(kMade), std::string::npos) << "scale " << scale;
        const Difference d = Compare(items, picture);
        Expect_Close(d, "scale " + std::to_string(scale));
    }
}

TEST_F(GroupPicture, PictureIsMadeOnceAndFollowsWhatTheWindowShows) {
    engine::Tween::CancelAll(window_);
    window_->rectTransform()->localScale = {0, 0, 1};
    engine::Tween::Scale(window_->rectTransform(), engine::Vec3::One(), 0.5f);
    // A second output draws the same frames item by item.
    const auto one_by_one =
        engine::SdlRenderer::CreateOffscreen(640, 360, face_.value_or(engine::SdlFonts::Face{}));
    int made = 0;
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 12) {
            over_->color = {1, 0.3f, 0.3f, 0.9f}; // what it shows changes as it scales
        }
        engine::FrameNotes::Take();
        const engine::Texture picture = Frame();
        made += engine::FrameNotes::Take().find(kMade) != std::string::npos;
        // The same frame item by item, as drawn without the tween.
        const float s = window_->rectTransform()->localScale.x;
        if (s <= 0 || s == 1) {
            continue;
        }
        const int tweens = std::exchange(window_->scaleTweens_, 0);
        one_by_one->Draw();
        window_->scaleTweens_ = tweens;
        const Difference d = Compare(one_by_one->ReadPixels(), picture);
        Expect_Close(d, "frame " + std::to_string(frame) + ", scale " + std::to_string(s));
    }
    // Once as it opens and once after the change; at rest it is drawn item by item.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(window_->rectTransform()->localScale.x, 1);
}

} // namespace
