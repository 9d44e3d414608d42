// A window scaling in is drawn through one picture of it at full size,
// scaled; it must look as the window drawn item by item at that scale, and
// the picture must follow what the window shows.

#include "RenderFixture.h"

#include "engine/DrawList.h"
#include "engine/FrameNotes.h"
#include "engine/Text.h"
#include "engine/Tween.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kMade = "window drawn into one picture";
constexpr const char* kUnder = "the frame under a scaling window kept as one picture";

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
        // What lies under it: a picture and a text, dimmed by a see-through
        // backdrop of the window's own.
        auto* lobby = Node("Lobby", *Canvas(), {-380, 150}, {420, 300})->AddComponent<engine::Image>();
        lobby->sprite = Soft("Lobby", 84, 60, 90);
        name_ = Node("Name", *Canvas(), {-380, -260}, {400, 60})->AddComponent<engine::Text>();
        name_->fontSize = 36;
        name_->text = "大廳 12 號桌";
        auto* dim = Node("Dim", *Canvas(), {0, 0}, {0, 0})->AddComponent<engine::Image>();
        dim->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
        dim->color = {0, 0, 0, 0.5f};
        // A window: a panel with soft edges, a half-see-through picture over
        // it and over its edge, a turned one, a text.
        window_ = Node("Border_Object", *Canvas(), {60, -20}, {700, 420});
        window_->rectTransform()->pivot = {0.4f, 0.6f};
        window_->AddComponent<engine::Image>()->sprite = Soft("Panel", 140, 84, 200);
        over_ = Node("Over", *window_, {300, 150}, {260, 180})->AddComponent<engine::Image>();
        over_->sprite = Soft("Over", 52, 36, 40);
        over_->color = {1, 1, 1, 0.6f};
        auto* turned = turned_ =
            Node("Turned", *window_, {-200, -100}, {160, 90})->AddComponent<engine::Image>();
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
    // The pixels of the window and all in it on the half-size output, and two around.
    Box Window_Box() const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::DrawItem& item : engine::DrawList::Of(*window_)) {
            x0 = std::min(x0, item.bounds.min().x);
            y0 = std::min(y0, item.bounds.min().y);
            x1 = std::max(x1, item.bounds.max().x);
            y1 = std::max(y1, item.bounds.max().y);
        }
        return {static_cast<int>(x0 / 2) - 2, static_cast<int>((720 - y1) / 2) - 2,
                static_cast<int>(x1 / 2) + 3, static_cast<int>((720 - y0) / 2) + 3};
    }

    // Over `box` of the frames.
    static Difference Compare(const engine::Texture& a, const engine::Texture& b, Box box) {
        Difference d;
        box = {std::max(0, box.x0), std::max(0, box.y0), std::min(a.width, box.x1),
               std::min(a.height, box.y1)};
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

    static int Differing_Outside(const engine::Texture& a, const engine::Texture& b, const Box& box) {
        int n = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
                n += !inside && std::memcmp(a.Pixel(x, y), b.Pixel(x, y), 3) != 0;
            }
        }
        return n;
    }

    // The edges of items are smoothed by the one scaling where, drawn alone,
    // they are cut at whole pixels: pixels along them differ, the more the
    // smaller the window (up to 8 % of its pixels by more than 32 at a fifth
    // of its size). A picture blended as if its colours were straight when
    // they are times their coverage comes out darker by 5 to 7 on average,
    // 13 to 20 % of its pixels by more than 32.
    static void Expect_Close(const Difference& d, const std::string& what) {
        EXPECT_LT(std::abs(d.bias), 2.0) << what;
        EXPECT_LT(d.mean, 5.5) << what;
        EXPECT_LT(d.over_32, 0.08) << what << ", most " << d.most;
    }

    // Without its turned picture, and once its pictures have copies at their
    // full size (asked for in two frames), every call of the window can be
    // drawn on its picture's pixels directly, not by SDL into a texture.
    void Without_Turned() {
        turned_->gameObject()->SetActive(false);
        At_Scale(1, false);
        At_Scale(1, false);
    }
    void Scaled_Matches_Items();
    void Follows_What_It_Shows();

    engine::GameObject* window_ = nullptr;
    engine::Image* turned_ = nullptr;
    engine::Image* over_ = nullptr;
    engine::Text* name_ = nullptr;
};

void GroupPicture::Scaled_Matches_Items() {
    // Scaling in, the overshoot of an elastic ease, and scaling out; grown
    // past the output, only what shows of it is scaled.
    for (float scale : {0.2f, 0.25f, 0.5f, 0.8f, 0.97f, 1.1f, 1.7f}) {
        const engine::Texture items = At_Scale(scale, false);
        engine::FrameNotes::Take();
        const engine::Texture picture = At_Scale(scale, true);
        EXPECT_NE(engine::FrameNotes::Take().find(kMade), std::string::npos) << "scale " << scale;
        const Difference d = Compare(items, picture, Window_Box());
        Expect_Close(d, "scale " + std::to_string(scale));
    }
}

void GroupPicture::Follows_What_It_Shows() {
    engine::Tween::CancelAll(window_);
    window_->rectTransform()->localScale = {0, 0, 1};
    engine::Tween::Scale(window_->rectTransform(), engine::Vec3::One(), 0.5f);
    // A second output draws the same frames item by item.
    const auto one_by_one =
        engine::SdlRenderer::CreateOffscreen(640, 360, face_.value_or(engine::SdlFonts::Face{}));
    int made = 0, under = 0;
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 12) {
            over_->color = {1, 0.3f, 0.3f, 0.9f}; // what it shows changes as it scales
        }
        if (frame == 18) {
            name_->text = "大廳 13 號桌"; // and what lies under it
        }
        engine::FrameNotes::Take();
        // Drawn where it changed, as a running app draws.
        engine::headless::Headless::Step();
        renderer_->DrawChanged();
        const engine::Texture picture = renderer_->ReadPixels();
        const std::string notes = engine::FrameNotes::Take();
        made += notes.find(kMade) != std::string::npos;
        under += notes.find(kUnder) != std::string::npos;
        // The same frame item by item, as drawn without the tween.
        const float s = window_->rectTransform()->localScale.x;
        if (s <= 0 || s == 1) {
            continue;
        }
        const int tweens = std::exchange(window_->scaleTweens_, 0);
        one_by_one->Draw();
        window_->scaleTweens_ = tweens;
        const engine::Texture items = one_by_one->ReadPixels();
        const std::string what = "frame " + std::to_string(frame) + ", scale " + std::to_string(s);
        Expect_Close(Compare(items, picture, Window_Box()), what);
        // Around the window, what lies under it shows exactly as drawn item by item.
        EXPECT_EQ(Differing_Outside(items, picture, Window_Box()), 0) << what;
    }
    // Once as it opens and once after the change; at rest it is drawn item
    // by item. What lies under it, once it stayed as it is for a frame, and
    // where it changed.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(under, 2);
    EXPECT_EQ(window_->rectTransform()->localScale.x, 1);
}

TEST_F(GroupPicture, ScaledWindowMatchesItsItemsDrawnOneByOne) {
    Scaled_Matches_Items();
}

TEST_F(GroupPicture, ScaledWindowDrawnOnItsPicturesPixelsMatchesItsItems) {
    Without_Turned();
    Scaled_Matches_Items();
}

TEST_F(GroupPicture, PictureIsMadeOnceAndFollowsWhatTheWindowShows) {
    Follows_What_It_Shows();
}

TEST_F(GroupPicture, PictureDrawnOnItsPixelsIsMadeOnceAndFollowsWhatTheWindowShows) {
    Without_Turned();
    Follows_What_It_Shows();
}

} // namespace
