// The canvas filling outputs of any shape, and SDL's input events mapped back
// onto it.

#include "RenderFixture.h"

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/sdl/SdlInput.h"

#include <SDL.h>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vec2;

// An output's size in whole pixels. CanvasFills takes it as its parameter, ClickAt pairs it with a
// Spot, and the corner tap test loops over a few of them.
struct Size {
    int width;
    int height;
};

// Each instance gets one output size through GetParam, so the same layout is drawn and measured
// afresh for each shape.
class CanvasFills : public RenderTest, public ::testing::WithParamInterface<Size> {};

TEST_P(CanvasFills, TheWholeOutputWithNoBarAndEdgeAnchoredPartsReachTheEdges) {
    const int width = GetParam().width, height = GetParam().height;
    Output(width, height);
    Backdrop();
    // Something hanging over the canvas's left edge is cut at the output's edge.
    auto* over = Node("Over", *Canvas(), {0, 0}, {400, 40})->AddComponent<engine::Image>();
    // Both anchors on one point fix the image to the middle of the canvas's left edge, whatever
    // the canvas's width. The image then keeps its own 400 by 40 size instead of stretching.
    over->rectTransform()->anchorMin = over->rectTransform()->anchorMax = {0, 0.5f};
    over->color = engine::Color::White();
    // A square in the top right corner.
    auto* corner = Node("Corner", *Canvas(), {0, 0}, {100, 100})->AddComponent<engine::Image>();
    corner->rectTransform()->anchorMin = corner->rectTransform()->anchorMax =
        corner->rectTransform()->pivot = {1, 1};
    // Full red with no green or blue keeps the square apart from the white image, so the red test
    // below can pick it out by r and g alone.
    corner->color = {1, 0, 0, 1};
    const engine::Texture frame = Frame();

    // Nothing drawn here is pure black, so a single black pixel means a part of the output that
    // nothing covered.
    const auto black = [](const Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; };
    EXPECT_EQ(Count(frame, {0, 0, width, height}, black), 0) << "no black bar anywhere";
    // Only the bottom corners are looked at for the backdrop: the red square covers the top right
    // one. Pixel rows count from the top, so height - 1 is the lowest row.
    for (const auto& [x, y] : {std::pair{0, height - 1}, {width - 1, height - 1}}) {
        EXPECT_TRUE(IsBackdrop(At(frame, x, y)))
            << "the bottom corner " << x << "," << y << " is the backdrop";
    }
    EXPECT_EQ(At(frame, width - 1, 0).r, 255) << "the corner square sits in the output's corner";
    EXPECT_EQ(At(frame, width - 1, 0).g, 0);
    EXPECT_EQ(At(frame, 0, height / 2).g, 255) << "the left-anchored image starts at the output's edge";
    // Uniform scale: the square stays square.
    const auto red = [](const Pixel& p) { return p.r == 255 && p.g == 0; };
    // Bounds gives nothing when no pixel matches, so the ASSERT has to come before b is used.
    const auto b = Bounds(frame, red);
    ASSERT_TRUE(b);
    // One pixel of slack is needed because the square's edges may fall between pixels. On 1001 by
    // 999 the scale is 1001 / 1280, about 0.78, so 100 units are about 78.2 pixels and cannot come
    // out exactly.
    EXPECT_NEAR(b->x1 - b->x0, b->y1 - b->y0, 1);
    EXPECT_NEAR(b->y1 - b->y0, 100.0 * height / engine::SceneManager::CanvasSize().y, 1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, CanvasFills,
                         ::testing::Values(Size{1280, 720}, Size{2340, 1080}, Size{1024, 768},
                                           Size{1001, 999}, Size{1203, 541}, Size{641, 1201}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, and each name must be unique in its suite. The
                             // sizes are therefore joined by an x, as in 1280x720.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Checks the layout to the exact pixel, which only this size allows: at a scale of 1 every edge
// here falls on a whole pixel, so no tolerance is given.
TEST_F(RenderTest, AtTheReferenceSizeOneCanvasUnitIsOnePixelAsBefore) {
    Output(1280, 720);
    Backdrop();
    auto* middle = Node("Middle", *Canvas(), {0, 0}, {200, 100})->AddComponent<engine::Image>();
    middle->color = engine::Color::White();
    auto* corner = Node("Corner", *Canvas(), {-10, -10}, {80, 80})->AddComponent<engine::Image>();
    corner->rectTransform()->anchorMin = corner->rectTransform()->anchorMax =
        corner->rectTransform()->pivot = {1, 1};
    corner->color = {1, 0, 0, 1};
    const engine::Texture frame = Frame();
    const auto white = [](const Pixel& p) { return p.r == 255 && p.g == 255 && p.b == 255; };
    const auto red = [](const Pixel& p) { return p.r == 255 && p.g == 0 && p.b == 0; };
    const auto w = Bounds(frame, white);
    const auto r = Bounds(frame, red);
    ASSERT_TRUE(w && r);
    // The middle image is 200 by 100 around (640, 360), so it runs from 540 to 740 and from 310 to
    // 410. Its right and lower bounds are one past the last pixel.
    EXPECT_EQ((std::array{w->x0, w->y0, w->x1, w->y1}), (std::array{540, 310, 740, 410}));
    // The pivot is the square's own top right corner, so -10, -10 moves that corner to x 1270 and,
    // as canvas y points up and pixel rows go down, to row 10. 80 units back from there give 1190
    // and 90.
    EXPECT_EQ((std::array{r->x0, r->y0, r->x1, r->y1}), (std::array{1190, 10, 1270, 90}));
    EXPECT_EQ(Count(frame, {0, 0, 1280, 720}, white), 200 * 100);
    // Each pixel must be white, red or backdrop: 921600 less 20000 and 6400 leaves 895200. An edge
    // blended with what lies under it would fall in none of the three and break the sum.
    EXPECT_EQ(Count(frame, {0, 0, 1280, 720}, [](const Pixel& p) { return IsBackdrop(p, 0); }),
              1280 * 720 - 200 * 100 - 80 * 80);
}

// A button in the middle of the canvas and one in its top right corner, on an
// output of any shape.
class PointerMapping : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A test that needs another shape calls Open again, which replaces this output and both
        // buttons. The odd, nearly square size gives a scale that is not a whole number.
        Open(1001, 999);
    }

    // Starts over on an output of the given size. SdlInput is built on *renderer_, so the old one
    // goes before Output and a new one is made after it. The buttons are added after the reset,
    // and the closing Step runs one frame before input arrives. The click counters are not cleared
    // here, so a test that opens several outputs has to do that itself.
    void Open(int width, int height) {
        width_ = width;
        height_ = height;
        input_.reset();
        engine::headless::Headless::Reset();
        Output(width, height);
        input_ = std::make_unique<engine::SdlInput>(*renderer_);
        button_ = Add_Button("Button", {0, 0}, {0.5f, 0.5f}, clicks_);
        corner_ = Add_Button("Corner", {-20, -20}, {1, 1}, corner_clicks_);
        engine::headless::Headless::Step();
    }

    // The anchor serves as the pivot too, so `at` is measured from a point of the canvas to the
    // same point of the button: {-20, -20} with {1, 1} puts its top right corner 20 units in from
    // the canvas's. The listener keeps a reference to the counter, which must therefore outlive
    // the button; both callers pass a member of the fixture.
    engine::Button* Add_Button(const char* name, Vec2 at, Vec2 anchor, int& clicks) {
        auto* image = Node(name, *Canvas(), at, {200, 100})->AddComponent<engine::Image>();
        image->rectTransform()->anchorMin = image->rectTransform()->anchorMax =
            image->rectTransform()->pivot = anchor;
        auto* button = image->gameObject()->AddComponent<engine::Button>();
        button->targetGraphic = image;
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }

    void TearDown() override {
        // The input refers to the renderer, so it is let go before the base fixture's TearDown.
        input_.reset();
        engine::Platform::Reset(); // answers still due would call into a finished test
        // The request to quit belongs to the application and not to this fixture, so without this
        // the one made by ClosingTheWindowQuits would still stand in the next test.
        engine::Application::ResetQuit();
        RenderTest::TearDown();
    }

    // The output pixel of a canvas point.
    Vec2 Pixel(Vec2 canvas) const { return renderer_->letterbox().ToPixels(canvas); }
    // The middle of the canvas.
    static Vec2 Middle() { return engine::SceneManager::CanvasSize() / 2; }

    // SDL's mouse events carry whole pixels, so the point is floored to the pixel that holds it:
    // 500.5 becomes 500. The zeroed event leaves `which` at 0, so it does not pass for a mouse
    // copy of a touch.
    void Mouse(Uint32 type, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::floor(pixel.x));
        e.button.y = static_cast<int>(std::floor(pixel.y));
        input_->Handle(e);
    }

    // SDL gives a finger's place as a fraction of the window and not in pixels, hence the division
    // by the size that Open stored: x 500.5 on a width of 1001 is sent as 0.5.
    void Finger(Uint32 type, long long id, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = pixel.x / static_cast<float>(width_);
        e.tfinger.y = pixel.y / static_cast<float>(height_);
        input_->Handle(e);
    }

    // Sends both events ahead of a single frame and returns how many clicks the middle button
    // gained from them. Clicks on the corner button are not in the result and have to be checked
    // through corner_clicks_.
    int ClickWithMouse(Vec2 down, Vec2 up) {
        const int before = clicks_;
        Mouse(SDL_MOUSEBUTTONDOWN, down);
        Mouse(SDL_MOUSEBUTTONUP, up);
        engine::headless::Headless::Step();
        return clicks_ - before;
    }

    std::unique_ptr<engine::SdlInput> input_;
    engine::Button* button_ = nullptr;
    engine::Button* corner_ = nullptr;
    // The buttons' listeners count into these two by reference, and they add up over the whole
    // test.
    int clicks_ = 0;
    int corner_clicks_ = 0;
    int width_ = 0, height_ = 0;
};

// One place to click and the clicks expected there. The two offsets differ in unit and direction:
// from_middle is in canvas units with y up, nudge in output pixels with y down. {0, 50} with a
// nudge of {0, 2} is thus two pixels below the button's top edge, inside it.
struct Spot {
    const char* name;
    Vec2 from_middle; // a point of the canvas, from its middle
    Vec2 nudge;       // then moved by this many output pixels
    int clicks;
};

class ClickAt : public PointerMapping, public ::testing::WithParamInterface<std::tuple<Size, Spot>> {};

TEST_P(ClickAt, ClicksTheButtonOnlyOverIt) {
    const auto& [size, s] = GetParam();
    Open(size.width, size.height);
    // Middle is asked for after Open, since the canvas's size follows the output. On 1001 by 999
    // the right edge lies at 500.5 + 100 * 0.782, about 578.7: a nudge of -2 is sent as pixel 576,
    // inside, and one of 2 as pixel 580, outside.
    const Vec2 at = Pixel(Middle() + s.from_middle) + s.nudge;
    EXPECT_EQ(ClickWithMouse(at, at), s.clicks);
    EXPECT_EQ(corner_clicks_, 0);
}

// The button spans 100 units either side of the middle and 50 above and below.
INSTANTIATE_TEST_SUITE_P(
    Spots, ClickAt,
    ::testing::Combine(::testing::Values(Size{2340, 1080}, Size{1024, 768}, Size{1001, 999}),
                       ::testing::Values(Spot{"Centre", {0, 0}, {0, 0}, 1},
                                         Spot{"InsideTheRightEdge", {100, 0}, {-2, 0}, 1},
                                         Spot{"OutsideTheRightEdge", {100, 0}, {2, 0}, 0},
                                         Spot{"InsideTheTopEdge", {0, 50}, {0, 2}, 1},
                                         Spot{"OutsideTheTopEdge", {0, 50}, {0, -2}, 0},
                                         Spot{"OutsideTheLowerLeftCorner", {-100, -50}, {-2, 2}, 0})),
    [](const auto& info) {
        // Combine crosses three sizes with six spots into 18 tests, so a name needs both parts to
        // be unique, as in 1024x768_Centre.
        const Size& size = std::get<0>(info.param);
        return std::to_string(size.width) + "x" + std::to_string(size.height) + "_" +
               std::get<1>(info.param).name;
    });

TEST_F(PointerMapping, ATapInTheOutputsCornerReachesTheCornerButtonOnEveryShape) {
    for (const Size size : {Size{2340, 1080}, Size{1024, 768}, Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Open(size.width, size.height);
        // 30 canvas units in from the top right corner, where the button lies 20 in.
        const float scale = static_cast<float>(size.height) / engine::SceneManager::CanvasSize().y;
        // Worked out from the output's corner without the letterbox's own mapping, so an error in
        // that mapping cannot cancel itself out. At 1280 by 720 the scale is 1 and the tap is at
        // (1250, 30), in a button that spans 1060 to 1260 across and 20 to 120 down.
        const Vec2 at{static_cast<float>(size.width) - 30 * scale, 30 * scale};
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Mouse(SDL_MOUSEBUTTONUP, at);
        engine::headless::Headless::Step();
        EXPECT_EQ(corner_clicks_, 1);
        EXPECT_EQ(clicks_, 0);
        // Open does not clear the counters, so without this the next shape would start from 1 and
        // its check would fail.
        corner_clicks_ = 0;
    }
}

TEST_F(PointerMapping, ReleasedOffTheButtonIsNoClick) {
    // The press lands on the button, but the release is 260 units right of the middle, well past
    // the edge at 100. A click takes both on the button.
    EXPECT_EQ(ClickWithMouse(Pixel(Middle()), Pixel(Middle() + Vec2{260, 0})), 0);
}

TEST_F(PointerMapping, ATouchClicksAndASecondFingerDoesNotMoveThePointer) {
    // Finger 7 is down first and stays the pointer until it is lifted. Had finger 8 moved the
    // pointer or released it at (100, 100), the press would have ended off the button and the
    // count below would be 0. Finger 7 may itself slide a little, here by (10, 5), and still
    // click.
    Finger(SDL_FINGERDOWN, 7, Pixel(Middle()));
    Finger(SDL_FINGERDOWN, 8, Pixel({100, 100})); // a second finger, elsewhere
    Finger(SDL_FINGERUP, 8, Pixel({100, 100}));
    Finger(SDL_FINGERUP, 7, Pixel(Middle() + Vec2{10, 5}));
    engine::headless::Headless::Step();
    EXPECT_EQ(clicks_, 1);
    // SDL's mouse copies of the touch are not a second click.
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    // False says that the input did not take the event.
    EXPECT_FALSE(input_->Handle(copy));
}

// Counts the frames in which the back key went down, as a window's update sees it.
class BackKeyWatch : public engine::Component {
public:
    int frames = 0;

protected:
    // Adds 1 for each frame in which the key reads as down, so a press that lasted into a second
    // frame would count twice.
    void Update() override { frames += engine::Input::backKeyDown(); }
};

TEST_F(PointerMapping, EscapeAndThePhonesBackKeyAreTheBackKey) {
    auto* watch = Canvas()->AddComponent<BackKeyWatch>();
    int presses = 0;
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        input_->Handle(e);
        // The press is seen in this one frame. The repeat is then given two frames in which the
        // count must not rise, so the total is 1 after the first key and 2 after the second.
        engine::headless::Headless::Step();
        e.key.repeat = 1; // held down: no second press
        input_->Handle(e);
        engine::headless::Headless::Frames(2);
        EXPECT_EQ(watch->frames, ++presses) << SDL_GetKeyName(key);
    }
}

TEST_F(PointerMapping, TypedTextAndItsKeysReachTheFocusedField) {
    auto* box = Node("Field", *Canvas(), {0, -200}, {300, 60})->AddComponent<engine::Image>();
    auto* field = box->gameObject()->AddComponent<engine::InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& text) { ended = text; });
    engine::headless::Headless::Step();
    // The click is there to focus the field. ClickWithMouse counts the middle button alone, whose
    // lower edge is 50 units under the middle while the field lies 200 under it, so 0 is expected.
    EXPECT_EQ(ClickWithMouse(Pixel(Middle() + Vec2{0, -200}), Pixel(Middle() + Vec2{0, -200})), 0)
        << "the button is elsewhere";
    ASSERT_TRUE(field->isFocused());
    // An IME commits composed text as one text event.
    for (const char* typed : {"王小", "明", "X"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, typed);
        input_->Handle(e);
    }
    // Backspace takes the X off again and Return ends the entry, which sets `ended`. Each key gets
    // a frame of its own, so the removal is done before the entry ends.
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_RETURN}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        input_->Handle(e);
        engine::headless::Headless::Step();
    }
    EXPECT_EQ(field->text(), "王小明");
    EXPECT_EQ(ended, "王小明");
}

// The IME's events as SDL hands them over: a commit, a composition, and a
// composition longer than an editing event holds (SDL's own copy).
struct ImeEvent {
    Uint32 type;
    const char* text;
};

// The first two kinds hold their text in a fixed array inside the event, so it must fit there with
// its closing zero. Any other type is taken for the extended one, which carries a pointer; its
// text is allocated with SDL's own allocator because the receiver of such an event has to free it
// with SDL_free.
SDL_Event ToSdl(const ImeEvent& ime) {
    SDL_Event e{};
    e.type = ime.type;
    if (ime.type == SDL_TEXTINPUT) {
        std::strcpy(e.text.text, ime.text);
    } else if (ime.type == SDL_TEXTEDITING) {
        std::strcpy(e.edit.text, ime.text);
    } else {
        e.editExt.text = SDL_strdup(ime.text);
    }
    return e;
}

TEST_F(PointerMapping, TheImesCompositionShowsAfterTheTextAndIsNeverPartOfIt) {
    // The end of this test measures drawn glyphs, which needs the font.
    ASSERT_TRUE(face_) << "no Noto Sans CJK TC (package fonts-noto-cjk)";
    auto* field = Node("Field", *Canvas(), {0, -200}, {900, 60})->AddComponent<engine::InputField>();
    auto* shown = Node("Text", *field->gameObject(), {0, 0}, {900, 60})->AddComponent<engine::Text>();
    shown->fontSize = 40;
    field->textComponent = shown;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });
    // Focuses the field directly, so that the text events reach it without a click first.
    field->ActivateInputField();

    // These are 60 bytes: each symbol takes three, each tone mark two, and five spaces stand
    // between.
    const char* kLong = "ㄨㄤˊ ㄒㄧㄠˇ ㄇㄧㄥˊ ㄉㄚˋ ㄐㄧㄚ ㄏㄠˇ"; // over 32 bytes
    // The steps build on each other in one field, so text is all that was committed so far and not
    // just this step's share.
    struct Step {
        std::vector<ImeEvent> events; // one poll's worth
        const char* text;
        const char* composition;
    };
    const Step steps[] = {
        {{{SDL_TEXTINPUT, "王"}}, "王", ""},
        {{{SDL_TEXTEDITING, "ㄒㄧㄠˇ"}}, "王", "ㄒㄧㄠˇ"},
        {{{SDL_TEXTINPUT, "小"}}, "王小", ""},                                    // the commit ends it
        {{{SDL_TEXTINPUT, "明"}, {SDL_TEXTEDITING, "ㄉㄚˋ"}}, "王小明", "ㄉㄚˋ"}, // in their order
        {{{SDL_TEXTEDITING, ""}}, "王小明", ""},                                  // the IME gave up
        {{{SDL_TEXTEDITING_EXT, kLong}}, "王小明", kLong},
    };
    for (const Step& step : steps) {
        for (const ImeEvent& ime : step.events) {
            // All of a step's events go in before the one frame that follows, so a commit and the
            // next composition that arrive together must both take effect, in that order.
            EXPECT_TRUE(input_->Handle(ToSdl(ime)));
        }
        engine::headless::Headless::Step();
        SCOPED_TRACE(step.events.back().text);
        EXPECT_EQ(field->text(), step.text);
        EXPECT_EQ(field->composition(), step.composition);
        EXPECT_EQ(shown->text, std::string(step.text) + step.composition);
    }

    // The composition is drawn after the text (the button's white aside).
    button_->gameObject()->SetActive(false);
    corner_->gameObject()->SetActive(false);
    // Gives the right end of the bright pixels in the whole frame, or 0 with none, which is why
    // both white buttons are hidden first. RenderTest::Pixel is written out because plain Pixel
    // names the fixture's method here.
    const auto ink_right = [&] {
        const engine::Texture frame = Frame();
        const auto b =
            Bounds(frame, [](const RenderTest::Pixel& p) { return p.r > 128 && p.g > 128 && p.b > 128; });
        return b ? b->x1 : 0;
    };
    // The last step left the long composition showing. An empty one clears it, so that typed_only
    // is the width of the committed text alone.
    input_->Handle(ToSdl({SDL_TEXTEDITING, ""}));
    const int typed_only = ink_right();
    input_->Handle(ToSdl({SDL_TEXTEDITING, "ㄒㄧㄠˇ"}));
    EXPECT_GT(ink_right(), typed_only + 40);

    // Losing the focus ends it too; the entry ends with the typed text alone.
    Mouse(SDL_MOUSEBUTTONDOWN, Pixel({100, 700}));
    // The press was at x 100, left of the field, which starts 450 units from the middle. It takes
    // no release to end the focus.
    engine::headless::Headless::Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(shown->text, "王小明");
    // The vector keeps each call, so an entry that ended twice, or with the composition in it,
    // would show here.
    EXPECT_EQ(ended, std::vector<std::string>{"王小明"});
}

TEST_F(PointerMapping, ClosingTheWindowQuits) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    input_->Handle(e);
    EXPECT_TRUE(engine::Application::QuitRequested());
}

// A file dropped on the window, as SDL hands it over (SDL's own copy of the path).
bool Drop(engine::SdlInput& input, const char* file) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(file);
    // The result tells whether a waiting pick took the file.
    return input.Handle(e);
}

TEST_F(PointerMapping, ADroppedPictureAnswersTheWaitingPickAndOtherFilesDoNot) {
    EXPECT_FALSE(Drop(*input_, "/home/player/Early.png")) << "no pick waits for it";
    // Two levels tell three states apart: the outer one is empty until an answer comes, and the
    // inner one is empty when the answer is that the pick was cancelled.
    std::optional<std::optional<std::string>> picked;
    engine::Platform::PickImage("Select a picture", "image/*",
                                [&](std::optional<std::string> path) { picked = path; });
    engine::headless::Headless::Frames(3);
    EXPECT_FALSE(picked) << "a desktop pick waits for the player, not for an earlier drop";
    EXPECT_FALSE(Drop(*input_, "/home/player/notes.txt"));
    engine::headless::Headless::Step();
    EXPECT_FALSE(picked) << "a file that is no picture does not answer";
    // The capitals in the ending matter: a picture is known by its extension whatever the case.
    EXPECT_TRUE(Drop(*input_, "/home/player/Photo.JPG"));
    EXPECT_FALSE(picked) << "the answer comes in the frame, not inside the event";
    engine::headless::Headless::Step();
    EXPECT_EQ(picked, std::optional<std::string>("/home/player/Photo.JPG"));
}

TEST_F(PointerMapping, TheBackKeyCancelsAWaitingPickAndNoWindowSeesIt) {
    auto* watch = Canvas()->AddComponent<BackKeyWatch>();
    std::optional<std::optional<std::string>> picked;
    engine::Platform::PickImage("Select a picture", "image/*",
                                [&](std::optional<std::string> path) { picked = path; });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    input_->Handle(e);
    // As with a dropped file, the answer is not given inside the event but in the next frame.
    EXPECT_FALSE(picked);
    engine::headless::Headless::Step();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, std::nullopt);
    EXPECT_EQ(watch->frames, 0) << "the pick took the press";
    // The same press is sent again. The first left the count at 0, so the 1 below comes from this
    // one alone.
    input_->Handle(e);
    engine::headless::Headless::Step();
    EXPECT_EQ(watch->frames, 1) << "with no pick the back key reaches the windows again";
}

} // namespace

namespace {

// A window resized the way a player drags its corner.
using ResizedWindow = WindowTest;

TEST_F(ResizedWindow, CanvasFollowsTheNewSizeAndThePointerStillHitsTheButton) {
    Backdrop();
    auto* image = Node("Button", *Canvas(), {0, 0}, {200, 100})->AddComponent<engine::Image>();
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    SDL_SetWindowSize(renderer_->window(), 1001, 999);
    // SDL_SetWindowSize leaves its size event in SDL's queue, and the sizes checked below are up
    // to date only once Poll has handled it.
    input_->Poll(); // the size change reaches the renderer and the screen
    EXPECT_EQ(renderer_->width(), 1001);
    EXPECT_EQ(renderer_->height(), 999);
    EXPECT_EQ(engine::Screen::width(), 1001);
    // The output is narrower than 16:9, so the canvas keeps its width of 1280 and grows in height
    // to about 1277.4 instead of leaving bars.
    EXPECT_EQ(engine::SceneManager::CanvasSize(), (Vec2{1280, 1280 * 999 / 1001.0f}));
    const engine::Texture frame = Frame();
    EXPECT_EQ(frame.width, 1001);
    EXPECT_TRUE(IsBackdrop(At(frame, 500, 0))) << "the canvas reaches the top, no bar";
    EXPECT_TRUE(IsBackdrop(At(frame, 500, 998)));
    // The window's centre is the button's.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        // On 1001 by 999 the centre is (500.5, 499.5), the middle of pixel (500, 499). A pointer
        // still mapped by the old size would land elsewhere on the canvas.
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 500;
        e.button.y = 499;
        input_->Handle(e);
    }
    engine::headless::Headless::Step();
    EXPECT_EQ(clicks, 1);
}

} // namespace
