// Offscreen frames of the object tree, checked as images.

#include "RenderFixture.h"

#include "engine/ImageCodec.h"
#include "engine/RectMask.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/sdl/SdlTextCache.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vec2;

// A sprite of four coloured quarters, so that a flipped, shifted or
// stretched picture shows.
constexpr std::uint8_t kUpperLeft[3] = {230, 30, 30};
constexpr std::uint8_t kUpperRight[3] = {30, 200, 30};
constexpr std::uint8_t kLowerLeft[3] = {240, 240, 240};
constexpr std::uint8_t kLowerRight[3] = {240, 210, 20};

// Fills a 40 x 40 texture from the top row down, switching colour at x = 20 and y = 20, and makes
// it opaque. The sprite goes into Resources by name, so the pictures of a test look it up instead
// of passing a pointer around.
void RegisterQuarters() {
    auto texture = std::make_shared<engine::Texture>(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t* c =
                y < 20 ? (x < 20 ? kUpperLeft : kUpperRight) : (x < 20 ? kLowerLeft : kLowerRight);
            std::uint8_t* p = texture->Pixel(x, y);
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    // The name has to match the one given to LoadSprite in Quarters() and in the halved-parent
    // placement; otherwise those images are left without this sprite.
    engine::Resources::RegisterSprite("Test/Quarters", engine::Sprite::FromTexture("Quarters", texture));
}

// Adds an image of the registered sprite under `parent`. With the node's anchors left alone,
// `position` counts from the parent's centre with y up: {0, 0} on the canvas is pixel (640, 360).
// The returned component lets a caller change the rectangle afterwards.
engine::Image* Quarters(GameObject& parent, Vec2 position, Vec2 size) {
    auto* image = RenderTest::Node("Quarters", parent, position, size)->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite("Test/Quarters");
    return image;
}

// Compares channel by channel and leaves alpha out. The bytes of `c` are promoted to int before
// the subtraction, so a negative difference comes out right: 28 against 30 gives 2. Taking a
// reference to an array of three rejects shorter arrays at compile time.
bool Near(const RenderTest::Pixel& p, const std::uint8_t (&c)[3], int tolerance = 4) {
    return std::abs(p.r - c[0]) <= tolerance && std::abs(p.g - c[1]) <= tolerance &&
           std::abs(p.b - c[2]) <= tolerance;
}

class Drawing : public RenderTest {
protected:
    // The base set-up comes first, since the rest builds on it. The sprite is registered here for
    // each test, before a test body or a placement's function asks for it.
    void SetUp() override {
        RenderTest::SetUp();
        RegisterQuarters();
        Output();
        Backdrop();
    }

    // A text centred on the canvas. The alignment stays at the component's default, so a test that
    // depends on where the ink sits sets it on the returned label.
    engine::Text* Label(const std::string& text, Vec2 size, int font_size = 48) {
        auto* label = Node("Label", *Canvas(), {0, 0}, size)->AddComponent<engine::Text>();
        label->text = text;
        label->fontSize = font_size;
        return label;
    }

    // Looks at the whole frame, not just at where the objects would be, so something drawn in the
    // wrong place fails too. The upper bounds of a box are exclusive, which is why width and
    // height can be passed as they are.
    void ExpectNothingDrawn(const engine::Texture& frame) {
        EXPECT_EQ(
            Count(frame, {0, 0, frame.width, frame.height}, [](const Pixel& p) { return !IsBackdrop(p); }),
            0);
    }
};

// Where a picture lands: the placement of its rectangle and of its parents,
// as pixel boxes of the 1280 x 720 frame (y down).
struct Placement {
    const char* name;
    // A function rather than a finished image: the parameters are built before a fixture exists,
    // so there is no canvas yet to put anything on. The test calls it once SetUp is done.
    std::function<engine::Image*(GameObject& canvas)> place;
    // The expected pixels, worked out by hand from anchors, pivot, position and scale.
    RenderTest::Box box;
};

class NamedImage : public Drawing, public ::testing::WithParamInterface<Placement> {};

// Samples the middle of each coloured quarter, a quarter of the box in from its sides. For
// Centred, 200 x 100 at (540, 310), mx is 50 and my is 25, so the upper left sample is (590, 335)
// and the lower right one (690, 385). A mirrored or turned picture puts a wrong colour at one of
// them.
TEST_P(NamedImage, LandsInsideItsRectTheRightWayUp) {
    const Placement& c = GetParam();
    // Stops here if the sprite was not found, so the colour checks below are about placement and
    // not about a missing picture.
    ASSERT_TRUE(c.place(*Canvas())->sprite);
    const engine::Texture frame = Frame();
    const Box b = c.box;
    const int mx = (b.x1 - b.x0) / 4, my = (b.y1 - b.y0) / 4;
    EXPECT_TRUE(Near(At(frame, b.x0 + mx, b.y0 + my), kUpperLeft));
    EXPECT_TRUE(Near(At(frame, b.x1 - mx, b.y0 + my), kUpperRight));
    EXPECT_TRUE(Near(At(frame, b.x0 + mx, b.y1 - my), kLowerLeft));
    EXPECT_TRUE(Near(At(frame, b.x1 - mx, b.y1 - my), kLowerRight));
    // Shrunk by one pixel on each side, because an edge pixel may be blended with the backdrop.
    // Inside that, each pixel has to differ from the backdrop by more than the tolerance of 8.
    EXPECT_EQ(Count(frame, {b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1},
                    [](const Pixel& p) { return IsBackdrop(p, 8); }),
              0)
        << "the picture leaves holes in its rectangle";
    // Grown by one pixel on each side for the same blended edges; from there on the frame must
    // show the backdrop alone.
    EXPECT_EQ(CountOutside(frame, {b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1},
                           [](const Pixel& p) { return !IsBackdrop(p); }),
              0)
        << "the picture spills out of its rectangle";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, NamedImage,
    ::testing::Values(Placement{"Centred",
                                [](GameObject& canvas) {
                                    // Half of 200 x 100 on each side of (640, 360) gives x 540 to
                                    // 740 and y 310 to 410.
                                    return Quarters(canvas, {0, 0}, {200, 100});
                                },
                                {540, 310, 740, 410}},
                      Placement{"AnchoredToTheUpperRightCorner",
                                [](GameObject& canvas) {
                                    auto* image = Quarters(canvas, {-10, -20}, {160, 80});
                                    auto* rt = image->rectTransform();
                                    // Anchor and pivot together pin the picture's upper right
                                    // corner to the canvas corner at (1280, 0). The offset {-10,
                                    // -20} moves it to (1270, 20), and 160 x 80 reaches from there
                                    // to x = 1110 and y = 100.
                                    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
                                    return image;
                                },
                                {1110, 20, 1270, 100}},
                      Placement{"ScaledAboutALowerLeftPivot",
                                [](GameObject& canvas) {
                                    auto* image = Quarters(canvas, {100, 50}, {100, 60});
                                    auto* rt = image->rectTransform();
                                    // The lower left corner lies at x = 100 and y = 720 - 50 =
                                    // 670. It is also the pivot, so doubling 100 x 60 leaves it in
                                    // place and grows the picture right and up, to x = 300 and y =
                                    // 550.
                                    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
                                    rt->localScale = {2, 2, 1};
                                    return image;
                                },
                                {100, 550, 300, 670}},
                      Placement{
                          "ChildOfAMovedAndHalvedParent",
                          [](GameObject& canvas) {
                              GameObject* parent = RenderTest::Node("Parent", canvas, {-300, 100}, {10, 10});
                              // The scale halves the child's offset as well as its size. The
                              // parent's centre is at (340, 260); 100 becomes 50, so the child is
                              // centred at (390, 260), and 200 x 200 becomes 100 x 100. The
                              // parent's own size of 10 x 10 plays no part.
                              parent->rectTransform()->localScale = {0.5f, 0.5f, 1};
                              auto* image = RenderTest::Node("Quarters", *parent, {100, 0}, {200, 200})
                                                ->AddComponent<engine::Image>();
                              image->sprite = engine::Resources::LoadSprite("Test/Quarters");
                              return image;
                          },
                          {340, 210, 440, 310}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ways of keeping an image or a text off the screen.
struct Hiding {
    const char* name;
    // Called once for the image and once for the text, with the same parent both times. A way that
    // acts on the parent therefore runs twice and must give the same result the second time.
    std::function<void(GameObject& parent, GameObject& object)> hide;
};

class Hidden : public Drawing, public ::testing::WithParamInterface<Hiding> {};

// Image and text sit side by side under one parent, so both kinds of graphic go through each way
// of hiding. One left visible is enough to fail the check of the whole frame.
TEST_P(Hidden, DrawsNothing) {
    GameObject* parent = Node("Parent", *Canvas(), {0, 0}, {400, 300});
    engine::Image* image = Quarters(*parent, {-100, 0}, {150, 150});
    auto* text = Node("Label", *parent, {100, 0}, {200, 100})->AddComponent<engine::Text>();
    text->text = "象棋麻將";
    text->fontSize = 40;
    GetParam().hide(*parent, *image->gameObject());
    GetParam().hide(*parent, *text->gameObject());
    ExpectNothingDrawn(Frame());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Hidden,
    ::testing::Values(Hiding{"InactiveObject", [](GameObject&, GameObject& o) { o.SetActive(false); }},
                      Hiding{"InactiveParent", [](GameObject& p, GameObject&) { p.SetActive(false); }},
                      Hiding{"DisabledGraphic",
                             [](GameObject&, GameObject& o) {
                                 // Looked up as a Graphic, the base that images and texts share
                                 // here, so one entry serves both kinds of object.
                                 o.GetComponent<engine::Graphic>()->SetEnabled(false);
                             }},
                      Hiding{"AlphaZero",
                             [](GameObject&, GameObject& o) {
                                 auto* g = o.GetComponent<engine::Graphic>();
                                 g->color = g->color.WithAlpha(0);
                             }},
                      Hiding{"ScaledToZero",
                             [](GameObject& p, GameObject&) {
                                 p.rectTransform()->localScale = {0, 0, 1};
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of a file is kept at the size it shows, not at the file's.
TEST_F(Drawing, FilePictureIsUploadedAtTheSizeItShows) {
    // The same four quarters at twice the size, so the file has more pixels than the first step
    // shows and exactly as many as the second needs.
    auto big = std::make_shared<engine::Texture>(80, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint8_t* c =
                y < 40 ? (x < 40 ? kUpperLeft : kUpperRight) : (x < 40 ? kLowerLeft : kLowerRight);
            std::uint8_t* p = big->Pixel(x, y);
            std::copy(c, c + 3, p);
            p[3] = 255;
        }
    }
    // The process id in the name keeps test processes that run at the same time from writing or
    // removing each other's file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("tessaro-render-" + std::to_string(::getpid()) + "-quarters.png");
    ASSERT_TRUE(engine::ImageCodec::WriteFile(file, engine::ImageCodec::EncodePng(*big)));
    const engine::SpritePtr sprite = engine::Sprite::FromFile(file);
    ASSERT_TRUE(sprite);
    auto* image = Node("Picture", *Canvas(), {0, 0}, {40, 40})->AddComponent<engine::Image>();
    image->sprite = sprite;
    // Shown at half, twice and four times the size: the upload follows up to the file's own size.
    const struct {
        float side;
        // Pixels the cache should hold after the frame. The last step shows 160 x 160, but the
        // file has no more than 80 x 80 to give, so the figure stays at 6400.
        std::size_t pixels;
    } steps[] = {{40, 40 * 40}, {80, 80 * 80}, {160, 80 * 80}};
    for (const auto& step : steps) {
        // The same image and sprite are resized, so each step meets the upload left by the one
        // before and has to replace or keep it.
        image->rectTransform()->sizeDelta = {step.side, step.side};
        const engine::Texture frame = Frame();
        // For a side of 40, half is 20 and q is 10: the samples at (630, 350) and (650, 370) lie
        // in the middle of the upper left and lower right quarters.
        const int half = static_cast<int>(step.side / 2), q = half / 2;
        EXPECT_TRUE(Near(At(frame, 640 - q, 360 - q), kUpperLeft)) << step.side;
        EXPECT_TRUE(Near(At(frame, 640 + q, 360 + q), kLowerRight)) << step.side;
        EXPECT_EQ(CountOutside(frame, {640 - half - 1, 360 - half - 1, 640 + half + 1, 360 + half + 1},
                               [](const Pixel& p) { return !IsBackdrop(p); }),
                  0);
        // An exact total, so a smaller upload left beside the larger one would show: after the
        // second step that would be 1600 + 6400 = 8000 instead of 6400.
        EXPECT_EQ(renderer_->pictures().pixels(), step.pixels) << step.side;
    }
    EXPECT_FALSE(sprite->decoded()) << "the decoded file is not kept besides its upload";
    std::filesystem::remove(file);
}

// In real time the copies of pictures at their drawn size are made on the
// copier's thread; once they are in, the frame is the one that copies made
// at once draw (a file's picture and one in memory, both made smaller).
TEST_F(Drawing, CopiesMadeInTheBackgroundArriveAsCopiesMadeAtOnce) {
    // Fine detail on purpose: red repeats every 3 columns, blue every 2 pixels and alpha every 5
    // columns, with odd dimensions. Scaling while drawing and drawing a copy made beforehand then
    // give different bytes. Green rises with y and ends at 60 * 4 = 240, within a byte.
    auto stripes = std::make_shared<engine::Texture>(97, 61);
    for (int y = 0; y < stripes->height; ++y) {
        for (int x = 0; x < stripes->width; ++x) {
            std::uint8_t* p = stripes->Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x % 3 == 0 ? 250 : 10);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = static_cast<std::uint8_t>((x + y) % 2 ? 200 : 40);
            p[3] = static_cast<std::uint8_t>(x % 5 == 0 ? 60 : 255);
        }
    }
    const auto file = std::filesystem::temp_directory_path() /
                      ("tessaro-render-" + std::to_string(::getpid()) + "-stripes.png");
    ASSERT_TRUE(engine::ImageCodec::WriteFile(file, engine::ImageCodec::EncodePng(*stripes)));
    const engine::SpritePtr from_file = engine::Sprite::FromFile(file);
    ASSERT_TRUE(from_file);
    // Starts over with a new output and backdrop, builds the same two pictures and returns the
    // first `count` frames. The scene stays up afterwards, so later calls of Frame() go on drawing
    // the one built last.
    const auto frames = [&](bool background, int count) {
        Output();
        Backdrop();
        // Set after Output() and before the first frame, so the mode applies to the renderer in
        // use and to each copy this scene asks for.
        renderer_->pictures().SetCopiesInBackground(background);
        auto* a = Node("FromFile", *Canvas(), {-100, 0}, {41, 27})->AddComponent<engine::Image>();
        a->sprite = from_file;
        auto* b = Node("InMemory", *Canvas(), {100, 0}, {43, 29})->AddComponent<engine::Image>();
        b->sprite = engine::Sprite::FromTexture("Stripes", stripes);
        std::vector<engine::Texture> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(Frame());
        }
        return out;
    };
    // Three frames, because the copies are not there in the first: frame 0 shows the pictures
    // scaled while drawing, and frame 2 shows the copies.
    const auto at_once = frames(false, 3);
    // Without this difference the wait below would succeed at once and prove nothing about the
    // copies.
    ASSERT_NE(at_once[0].rgba, at_once[2].rgba) << "the copies change the frame";
    const auto background = frames(true, 1);
    // The frames go on until the copies are in: scaled as they are drawn meanwhile.
    bool arrived = false;
    // Leaves the loop at the first frame that matches. Up to 400 waits of 5 ms give the thread at
    // least two seconds before the test fails. The comparison is byte for byte, so the copies must
    // equal those made at once exactly.
    for (int i = 0; i < 400 && !arrived; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        arrived = Frame().rgba == at_once[2].rgba;
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(background[0].rgba, at_once[0].rgba) << "the first frame has no copies either way";
    // The renderer, and the picture cache reached through it, is let go before the file its
    // picture came from is deleted.
    renderer_.reset();
    std::filesystem::remove(file);
}

// Three pictures of 100 x 100 in memory, red, green and blue, 200 apart and
// drawn `side` large; none active.
std::vector<engine::Image*> ThreePictures(GameObject& canvas, float side) {
    // Picture i is centred at x = 440 + 200 * i on the frame, which is where the tests sample it,
    // and has its own texture and sprite, so each needs an upload of its own.
    std::vector<engine::Image*> images;
    for (int i = 0; i < 3; ++i) {
        auto texture = std::make_shared<engine::Texture>(100, 100);
        for (std::size_t k = 0; k < texture->rgba.size(); k += 4) {
            // Pixels are four bytes, red first, so adding i to the start of a pixel picks the
            // channel: 0 is red, 1 green, 2 blue.
            texture->rgba[k + i] = 255; // red, green, blue
            texture->rgba[k + 3] = 255;
        }
        auto* image = RenderTest::Node("Picture", canvas, {-200.0f + 200 * i, 0}, {side, side})
                          ->AddComponent<engine::Image>();
        image->sprite = engine::Sprite::FromTexture("P" + std::to_string(i), texture);
        // Switched off until a test shows it, so the first frame does not upload all three.
        image->gameObject()->SetActive(false);
        images.push_back(image);
    }
    return images;
}

// An index past the end matches none of the images and hides them all; the copies test relies on
// this to draw frames without pictures.
void ShowOnly(const std::vector<engine::Image*>& images, std::size_t shown) {
    for (std::size_t i = 0; i < images.size(); ++i) {
        images[i]->gameObject()->SetActive(i == shown);
    }
}

TEST_F(Drawing, PicturesPastTheBudgetGoAndComeBackWhenShownAgain) {
    // Room for two uploads.
    renderer_->pictures().SetBudget(2 * 100 * 100 * 4);
    const std::vector<engine::Image*> images = ThreePictures(*Canvas(), 100);
    // The third picture does not fit beside the first two, so one has to go. Ending on 0 again
    // goes back to the picture shown longest ago, which must be drawn correctly even if its upload
    // was dropped.
    for (int i : {0, 1, 2, 0}) {
        ShowOnly(images, static_cast<std::size_t>(i));
        const Pixel p = At(Frame(), 440 + 200 * i, 360);
        // Picks channel i of the pixel, the one that ThreePictures() set to 255 for this picture.
        EXPECT_EQ((std::array<int, 3>{p.r, p.g, p.b}[i]), 255) << "picture " << i;
        EXPECT_LE(renderer_->pictures().uploads(), 2u);
    }
    // All three on screen at once: none of a frame's own pictures goes.
    for (auto* image : images) {
        image->gameObject()->SetActive(true);
    }
    const engine::Texture frame = Frame();
    // Three uploads of 40000 bytes are over the budget of 80000 and still stay: the limit gives
    // way when a single frame needs them all.
    EXPECT_EQ(renderer_->pictures().uploads(), 3u);
    EXPECT_EQ(At(frame, 640, 360).g, 255);
}

// Drawn at 150 x 150 for a few frames, each picture gets a copy of that
// size besides its upload: the copies count in the budget as the uploads do.
TEST_F(Drawing, CopiesAtTheDrawnSizeCountInTheBudget) {
    // In pixels: 10000 for an upload and 22500 for a copy. The budget holds two such pairs, 65000
    // pixels or 260000 bytes.
    constexpr std::size_t kUpload = 100 * 100, kCopy = 150 * 150;
    renderer_->pictures().SetBudget(2 * (kUpload + kCopy) * 4);
    const std::vector<engine::Image*> images = ThreePictures(*Canvas(), 150);
    for (int i : {0, 1, 2, 0, 2}) {
        ShowOnly(images, static_cast<std::size_t>(i));
        // Two frames go ahead of the sampled one, because a copy is not made on the first frame a
        // picture appears in.
        Frame();
        Frame();
        const Pixel p = At(Frame(), 440 + 200 * i, 360);
        EXPECT_EQ((std::array<int, 3>{p.r, p.g, p.b}[i]), 255) << "picture " << i;
        // pixels() adds up uploads and copies. Three full pairs would be 97500 against a limit of
        // 65000, so the third picture has to push something out.
        EXPECT_LE(renderer_->pictures().pixels(), 2 * (kUpload + kCopy)) << "picture " << i;
        if (i == 0) {
            // A lower bound of 32500, so that the upper one cannot be met simply by making no
            // copies.
            EXPECT_GE(renderer_->pictures().pixels(), kUpload + kCopy) << "the shown picture has its copy";
        }
    }
    // Out of sight for a while, the copies stay while the budget has room.
    const std::size_t kept = renderer_->pictures().pixels();
    const std::size_t kept_copies = renderer_->pictures().copyPixels();
    const std::size_t kept_uploads = renderer_->pictures().uploads();
    EXPECT_GE(kept_copies, kCopy);
    // Hides all three: the size is one past the last index. The frames that follow draw none of
    // the pictures, but they still count towards the copies' time unused.
    ShowOnly(images, images.size());
    for (int frame = 0; frame < 150; ++frame) {
        Frame();
    }
    EXPECT_EQ(renderer_->pictures().pixels(), kept);
    // Not drawn for longer, the copies go and the uploads stay.
    for (int frame = 0; frame < engine::SdlTextureCache::kCopy_Unused_Frames; ++frame) {
        Frame();
    }
    EXPECT_EQ(renderer_->pictures().copyPixels(), 0u);
    // The total falls by exactly the copies' share, so the uploads kept their pixels as well as
    // their number.
    EXPECT_EQ(renderer_->pictures().pixels(), kept - kept_copies);
    EXPECT_EQ(renderer_->pictures().uploads(), kept_uploads);
}

TEST_F(Drawing, AReleasedSpriteGivesItsUploadBackAtTheNextFrame) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tessaro-render-" + std::to_string(::getpid()) + "-assets");
    // LoadSprites() is given this folder and returns its two files together, as the frames of one
    // animation.
    std::filesystem::create_directories(folder / "Feeling" / "03");
    engine::Texture frame_pixels(30, 30);
    std::fill(frame_pixels.rgba.begin(), frame_pixels.rgba.end(), std::uint8_t{255});
    for (const char* name : {"s00.png", "s01.png"}) {
        ASSERT_TRUE(engine::ImageCodec::WriteFile(folder / "Feeling" / "03" / name,
                                                  engine::ImageCodec::EncodePng(frame_pixels)));
    }
    // The assets folder is a setting of the whole process. It is kept here and put back at the
    // end, or later tests would look for their files in a folder that is gone.
    const std::filesystem::path old = engine::Resources::AssetsFolder();
    engine::Resources::SetAssetsFolder(folder);
    auto* image = Node("Feeling_Image", *Canvas(), {0, 0}, {30, 30})->AddComponent<engine::Image>();
    std::vector<engine::SpritePtr> frames = engine::Resources::LoadSprites("Feeling/03");
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& sprite : frames) {
        image->sprite = sprite;
        // Each sprite gets a frame of its own: one that is assigned but not drawn would have no
        // upload to count.
        Frame();
    }
    EXPECT_EQ(renderer_->pictures().uploads(), 2u);

    // The emote ends: its frames are let go, and the next start releases them.
    image->sprite.reset();
    frames.clear();
    // The result is 1 for two sprites: they came from one LoadSprites() call and are released
    // together.
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 1u);
    // The cache drops the uploads of released sprites while it draws a frame, so the count is read
    // after one and not straight after the unloading.
    Frame();
    EXPECT_EQ(renderer_->pictures().uploads(), 0u);
    engine::Resources::SetAssetsFolder(old);
    std::filesystem::remove_all(folder);
}

// A 40 x 40 frame: a red border 8 pixels wide round a blue middle.
engine::SpritePtr RedFrame() {
    auto texture = std::make_shared<engine::Texture>(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The middle runs from 8 to 31 in both directions, since 40 - 8 = 32 is the first
            // pixel of the far border.
            const bool edge = x < 8 || y < 8 || x >= 32 || y >= 32;
            std::uint8_t* p = texture->Pixel(x, y);
            p[0] = edge ? 230 : 20;
            p[1] = 20;
            p[2] = edge ? 20 : 230;
            p[3] = 255;
        }
    }
    auto sprite = engine::Sprite::FromTexture("Frame", texture);
    // The same 8 pixels as painted above. A sliced image keeps this part at its size; a simple one
    // stretches the whole sprite regardless.
    sprite->SetBorder({8, 8, 8, 8});
    return sprite;
}

// How wide the red runs from each end of a row or column are, walking in from its edges.
struct Runs {
    int first = 0;
    int last = 0;
};
// Walks the pixels from `from` up to but not including `to`, along row `across` if horizontal and
// along column `across` if not. A run is 0 if the end pixel is not red; a line that is red
// throughout gives its full length for both.
Runs RedRuns(const engine::Texture& frame, int from, int to, int across, bool horizontal) {
    auto red = [&](int i) {
        const auto p = horizontal ? RenderTest::Pixel{frame.Pixel(i, across)[0], frame.Pixel(i, across)[1],
                                                      frame.Pixel(i, across)[2], 255}
                                  : RenderTest::Pixel{frame.Pixel(across, i)[0], frame.Pixel(across, i)[1],
                                                      frame.Pixel(across, i)[2], 255};
        // The border is 230 red and 20 blue, the middle the reverse. An even blend of the two,
        // about 125 each, counts as not red, so a smoothed seam ends the run.
        return p.r > 150 && p.b < 100;
    };
    Runs runs;
    for (int i = from; i < to && red(i); ++i) {
        ++runs.first;
    }
    for (int i = to - 1; i >= from && red(i); --i) {
        ++runs.last;
    }
    return runs;
}

TEST_F(Drawing, ASlicedFrameKeepsItsBorderAtAnySizeAndASimpleOneStretchesIt) {
    const engine::SpritePtr sprite = RedFrame();
    // 400 x 120 canvas units on a 1280 x 720 output: one unit, one pixel.
    struct Case {
        engine::Image::Type type;
        int across; // pixels of red from each side
        int down;   // ... from the top and the bottom
        // A sliced border must be exact. The simple image stretches 40 x 40 to 400 x 120, ten
        // times across and three times down, so 8 becomes 80 and 24; smoothing along the seam may
        // shift that by a pixel or two.
        int tolerance;
    } cases[] = {{engine::Image::Type::Sliced, 8, 8, 0}, {engine::Image::Type::Simple, 80, 24, 2}};
    for (const Case& c : cases) {
        // Each case starts from a fresh scene, so the image of the case before is not on the
        // canvas; the backdrop has to be put up again too.
        engine::headless::Headless::Reset();
        Backdrop();
        auto* image = Node("Border_Object", *Canvas(), {0, 0}, {400, 120})->AddComponent<engine::Image>();
        image->sprite = sprite;
        image->type = c.type;
        const engine::Texture frame = Frame();
        const Runs across = RedRuns(frame, 440, 840, 360, true); // x from 440 to 840 at the middle row
        EXPECT_NEAR(across.first, c.across, c.tolerance);
        EXPECT_NEAR(across.last, c.across, c.tolerance);
        const Runs down = RedRuns(frame, 300, 420, 640, false); // y from 300 to 420 at the middle column
        EXPECT_NEAR(down.first, c.down, c.tolerance);
        EXPECT_NEAR(down.last, c.down, c.tolerance);
    }
    // Smaller than the sprite: the corners still keep their size.
    auto* image = Node("Small", *Canvas(), {0, 0}, {24, 20})->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->type = engine::Image::Type::Sliced;
    const engine::Texture frame = Frame();
    const Runs across = RedRuns(frame, 628, 652, 360, true);
    EXPECT_EQ(across.first, 8);
    EXPECT_EQ(across.last, 8);
}

TEST_F(Drawing, AlphaIsNotInheritedFromTheParent) {
    // A window's fade sets every image's alpha itself; its own object stays at 0.
    auto* window = Node("Window", *Canvas(), {0, 0}, {600, 400})->AddComponent<engine::Image>();
    window->color = engine::Color::White().WithAlpha(0);
    Quarters(*window->gameObject(), {0, 0}, {100, 100});
    const engine::Texture frame = Frame();
    // The picture covers x 590 to 690 and y 310 to 410, and a quarter in from its corner is (615,
    // 335). Full colour there means the window's alpha of 0 did not reach its child; the count
    // after it shows that the window itself, 600 x 400, leaves no trace.
    EXPECT_TRUE(Near(At(frame, 615, 335), kUpperLeft));
    EXPECT_EQ(CountOutside(frame, {589, 309, 691, 411}, [](const Pixel& p) { return !IsBackdrop(p); }), 0);
}

TEST_F(Drawing, HalfAlphaBlendsOverWhatIsBehind) {
    auto* image = Node("Veil", *Canvas(), {0, 0}, {100, 100})->AddComponent<engine::Image>();
    // An image without a sprite fills its rectangle with its colour, so the expected value is
    // simply the mean of 255 and the backdrop in each channel.
    image->color = engine::Color::White().WithAlpha(0.5f);
    const Pixel p = At(Frame(), 640, 360);
    EXPECT_NEAR(p.r, (255 + kBackdrop[0]) / 2, 3);
    EXPECT_NEAR(p.b, (255 + kBackdrop[2]) / 2, 3);
}

TEST_F(Drawing, LaterSiblingsDrawInFront) {
    // The two squares cover x 565 to 665 and 615 to 715. The sampled pixel at x = 640 lies in the
    // overlap, so its colour tells which was drawn last.
    auto* first = Node("First", *Canvas(), {-25, 0}, {100, 100})->AddComponent<engine::Image>();
    first->color = {1, 0, 0, 1};
    auto* second = Node("Second", *Canvas(), {25, 0}, {100, 100})->AddComponent<engine::Image>();
    second->color = {0, 1, 0, 1};
    EXPECT_EQ(At(Frame(), 640, 360).g, 255);
    first->gameObject()->SetAsLastSibling(); // brought to the front
    EXPECT_EQ(At(Frame(), 640, 360).r, 255);
}

TEST_F(Drawing, RectMaskClipsWhatLiesUnderIt) {
    GameObject* viewport = Node("Viewport", *Canvas(), {0, 0}, {200, 200});
    viewport->AddComponent<engine::RectMask>();
    // Four times as wide as the viewport and centred in it: 800 x 50 is cut to the 200 pixels in
    // the middle.
    auto* wide = Node("Row", *viewport, {0, 0}, {800, 50})->AddComponent<engine::Image>();
    wide->color = engine::Color::White();
    // A sibling of the viewport drawn after it, centred at y = 360 + 200 = 560. If the clip were
    // left on after the mask's children, this row would lose pixels.
    auto* outside = Node("Outside", *Canvas(), {0, -200}, {800, 50})->AddComponent<engine::Image>();
    outside->color = engine::Color::White();
    const engine::Texture frame = Frame();
    const auto white = [](const Pixel& p) { return p.r > 250 && p.g > 250 && p.b > 250; };
    // The box is 5 pixels taller than the row at top and bottom and spans the whole width, so
    // white beyond the clip would raise the count above 10000.
    EXPECT_EQ(Count(frame, {0, 330, 1280, 390}, white), 200 * 50) << "clipped to the viewport";
    EXPECT_EQ(Count(frame, {0, 530, 1280, 590}, white), 800 * 50) << "the mask ends with its subtree";
}

// Gauges and timer bars: the filled part of a plain white image.
struct Fill {
    const char* name;
    engine::Image::FillMethod method;
    // Its meaning depends on the method. In the cases below 0 is the left for horizontal, and the
    // bottom for vertical and radial; 1 is the right for horizontal, and 2 the top for radial.
    int origin;
    float amount;
    Vec2 filled;   // points (fractions of the rectangle from its lower left) that show
    Vec2 unfilled; // and points that do not
};

class Filled : public Drawing, public ::testing::WithParamInterface<Fill> {};

TEST_P(Filled, ShowsItsAmountFromItsOrigin) {
    const Fill& c = GetParam();
    auto* gauge = Node("Gauge", *Canvas(), {0, 0}, {400, 200})->AddComponent<engine::Image>();
    gauge->type = engine::Image::Type::Filled;
    gauge->fillMethod = c.method;
    gauge->fillOrigin = c.origin;
    gauge->SetFillAmount(c.amount);
    const engine::Texture frame = Frame();
    // Turns a fraction of the gauge into a pixel. The gauge covers x 440 to 840 and y 260 to 460,
    // and y is taken from the bottom because the frame counts down: {0.2, 0.5} is (520, 360).
    auto pixel = [&](Vec2 f) {
        return At(frame, 440 + static_cast<int>(f.x * 400), 460 - static_cast<int>(f.y * 200));
    };
    EXPECT_FALSE(IsBackdrop(pixel(c.filled)));
    EXPECT_TRUE(IsBackdrop(pixel(c.unfilled)));
}

// The points lie a little to either side of the expected edge: 0.3 from the left ends at x = 560,
// between samples at 520 and 600. Clockwise from the bottom goes up the left side first, so half
// of it shows the left; a quarter from the top shows the upper right.
INSTANTIATE_TEST_SUITE_P(Gauges, Filled,
                         ::testing::Values(Fill{"HorizontalFromTheLeft",
                                                engine::Image::FillMethod::Horizontal,
                                                0,
                                                0.3f,
                                                {0.2f, 0.5f},
                                                {0.4f, 0.5f}},
                                           Fill{"HorizontalFromTheRight",
                                                engine::Image::FillMethod::Horizontal,
                                                1,
                                                0.3f,
                                                {0.8f, 0.5f},
                                                {0.6f, 0.5f}},
                                           Fill{"VerticalFromTheBottom",
                                                engine::Image::FillMethod::Vertical,
                                                0,
                                                0.5f,
                                                {0.5f, 0.3f},
                                                {0.5f, 0.7f}},
                                           Fill{"RadialHalfFromTheBottomClockwise",
                                                engine::Image::FillMethod::Radial360,
                                                0,
                                                0.5f,
                                                {0.25f, 0.5f},
                                                {0.75f, 0.5f}},
                                           Fill{"RadialQuarterFromTheTopClockwise",
                                                engine::Image::FillMethod::Radial360,
                                                2,
                                                0.25f,
                                                {0.7f, 0.8f},
                                                {0.3f, 0.8f}}),
                         [](const auto& info) { return std::string(info.param.name); });

class Texts : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests below can use
        // *face_ without checking it.
        ASSERT_TRUE(face_) << "no Noto Sans CJK TC (package fonts-noto-cjk)";
    }

    // The wide tolerance leaves out the faint pixels at the edges of the glyphs, so counts and
    // bounds follow the strokes themselves.
    static bool Ink(const Pixel& p) { return !IsBackdrop(p, 24); }
};

TEST_F(Texts, ChineseTextDrawsInsideItsRect) {
    Label("象棋麻將，自摸！", {500, 80})->alignment = engine::TextAnchor::MiddleCenter;
    const engine::Texture frame = Frame();
    const Box rect{390, 320, 890, 400};
    // A lower bound well above stray pixels, so that a blank or nearly blank text does not pass
    // for one that stays inside its rectangle.
    EXPECT_GT(Count(frame, rect, Ink), 2000);
    EXPECT_EQ(CountOutside(frame, rect, [](const Pixel& p) { return !IsBackdrop(p); }), 0);
}

struct Alignment {
    const char* name;
    engine::TextAnchor anchor;
    // Column and row are indexes into want_x and want_y of the test, so they have to stay within 0
    // to 2.
    int column; // 0 left, 1 centre, 2 right
    int row;    // 0 top, 1 middle, 2 bottom
};

class Aligned : public Texts, public ::testing::WithParamInterface<Alignment> {};

TEST_P(Aligned, InkSitsAtItsSideOfTheRect) {
    Label("象棋麻將", {800, 300})->alignment = GetParam().anchor;
    const auto ink = Bounds(Frame(), Ink);
    // Bounds() gives nothing for a frame without ink, and the lines below read through the result.
    ASSERT_TRUE(ink);
    const Box rect{240, 210, 1040, 510};
    const int cx = (ink->x0 + ink->x1) / 2, cy = (ink->y0 + ink->y1) / 2;
    // The centre expected at a side depends on how wide the ink came out: ink 190 wide on the left
    // should be centred at 240 + 95 = 335. This way the check is about the distance from the edge
    // and not about glyph widths.
    const int want_x[] = {rect.x0 + (ink->x1 - ink->x0) / 2, 640, rect.x1 - (ink->x1 - ink->x0) / 2};
    // About half a line of the 48 size in from the top or bottom. The tolerance is wider than for
    // x, as the glyphs do not fill the height of their line evenly.
    const int want_y[] = {rect.y0 + 40, 360, rect.y1 - 40};
    EXPECT_NEAR(cx, want_x[GetParam().column], 12);
    EXPECT_NEAR(cy, want_y[GetParam().row], 24);
    EXPECT_GE(ink->x0, rect.x0);
    EXPECT_LE(ink->x1, rect.x1);
    EXPECT_GE(ink->y0, rect.y0);
    EXPECT_LE(ink->y1, rect.y1);
}

INSTANTIATE_TEST_SUITE_P(Anchors, Aligned,
                         ::testing::Values(Alignment{"UpperLeft", engine::TextAnchor::UpperLeft, 0, 0},
                                           Alignment{"MiddleCenter", engine::TextAnchor::MiddleCenter, 1, 1},
                                           Alignment{"LowerRight", engine::TextAnchor::LowerRight, 2, 2},
                                           Alignment{"MiddleLeft", engine::TextAnchor::MiddleLeft, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Texts, LongChineseLinesWrapAtTheRectWidth) {
    // Five characters of 40 fit in 200, so 16 of them need at least four lines; the height of 400
    // leaves room for those.
    auto* label = Label("你已被請出房間，請選擇其他房間。", {200, 400}, 40);
    label->alignment = engine::TextAnchor::UpperLeft;
    const auto ink = Bounds(Frame(), Ink);
    ASSERT_TRUE(ink);
    EXPECT_LE(ink->x1 - ink->x0, 200);
    EXPECT_GE(ink->y1 - ink->y0, 3 * 40) << "16 characters of 40 at 200 wide make four lines";
}

TEST_F(Texts, ColorMarkupColoursItsPartOnly) {
    auto* label = Label("<color=#ff0000>象棋</color>麻將", {400, 80});
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Green is the colour of the whole label, and the markup replaces it for the first two
    // characters. Four characters of 48, centred, span about 544 to 736, so the change of colour
    // falls at x = 640, where the counted boxes meet.
    label->color = {0, 1, 0, 1};
    const engine::Texture frame = Frame();
    const auto red = [](const Pixel& p) { return p.r > 200 && p.g < 80; };
    const auto green = [](const Pixel& p) { return p.g > 200 && p.r < 80; };
    EXPECT_GT(Count(frame, {440, 320, 640, 400}, red), 300);
    EXPECT_EQ(Count(frame, {640, 320, 840, 400}, red), 0);
    EXPECT_GT(Count(frame, {640, 320, 840, 400}, green), 300);
    EXPECT_EQ(Count(frame, {440, 320, 640, 400}, green), 0);
}

// One open face serves every size: a text comes out the same whether its
// size is the first the font is set to or it follows texts of other sizes
// (and a text of mixed sizes sets the font back and forth within itself).
TEST_F(Texts, ATextDrawsTheSameAfterTextsOfOtherSizes) {
    const std::vector<engine::Text*> labels = {
        Label("象棋麻將，自摸！", {600, 80}, 30), Label("東風東局 12,345", {600, 80}, 18),
        Label("<size=64>胡</size>了<size=20>三台</size>", {600, 120}, 26), Label("聽", {200, 200}, 96)};
    // Takes over the surface and frees it. The low bytes of width and height go in front, so that
    // pictures of different shapes are told apart; a null surface gives an empty result.
    const auto pixels = [](SDL_Surface* surface) {
        std::vector<std::uint8_t> bytes;
        if (surface) {
            bytes.push_back(static_cast<std::uint8_t>(surface->w));
            bytes.push_back(static_cast<std::uint8_t>(surface->h));
            for (int y = 0; y < surface->h; ++y) {
                // Rows are copied one at a time without the padding that the pitch may add, since
                // those bytes are not part of the picture.
                const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
                bytes.insert(bytes.end(), row, row + surface->w * 4);
            }
            SDL_FreeSurface(surface);
        }
        return bytes;
    };
    std::vector<std::vector<std::uint8_t>> first;
    for (const engine::Text* label : labels) {
        // Fonts and cache are new for each label, so the reference is drawn without texts of other
        // sizes having gone through them.
        engine::SdlFonts fonts(*face_);
        engine::SdlTextCache texts(nullptr, fonts);
        first.push_back(pixels(texts.Render(*label, 1.0f, 0)));
        // More than the two size bytes: an empty result, from a null surface or one without
        // pixels, would otherwise match itself later.
        ASSERT_GT(first.back().size(), 2u) << label->text;
    }
    engine::SdlFonts fonts(*face_);
    engine::SdlTextCache texts(nullptr, fonts);
    // One set of fonts and one cache serve the whole sequence. Each label comes twice, with a
    // different one in between, so it is drawn after different sizes and also when the cache has
    // met it before.
    for (const std::size_t i : {0, 1, 2, 3, 2, 0, 3, 1}) {
        EXPECT_EQ(pixels(texts.Render(*labels[i], 1.0f, 0)), first[i]) << labels[i]->text;
    }
}

TEST_F(Texts, HalfAlphaFadesTheTextWithoutLayingItOutAgain) {
    auto* label = Label("象", {100, 100}, 80);
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Count() serves as a loop over the label's box: the predicate notes the highest green value
    // and returns false, and the count is ignored. The maximum is used because it comes from the
    // solid part of a stroke, not from its smoothed edge.
    const auto brightest = [&](const engine::Texture& frame) {
        int best = 0;
        Count(frame, {590, 310, 690, 410}, [&](const Pixel& p) {
            best = std::max(best, p.g);
            return false;
        });
        return best;
    };
    EXPECT_GE(brightest(Frame()), 250);
    label->color = label->color.WithAlpha(0.5f);
    // A solid stroke at half alpha is the mean of 255 and the backdrop's green.
    EXPECT_NEAR(brightest(Frame()), (255 + kBackdrop[1]) / 2, 4);
}

} // namespace
