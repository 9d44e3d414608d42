// The canvas fitted into outputs of any size, and SDL's input events mapped
// back onto it.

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
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vec2;

struct Size {
    int width;
    int height;
};

class Letterboxed : public RenderTest, public ::testing::WithParamInterface<Size> {};

TEST_P(Letterboxed, CanvasIsCentredBetweenBlackBars) {
    // Plain variables, not a structured binding: the lambdas below capture them.
    const int width = GetParam().width, height = GetParam().height;
    Output(width, height);
    Backdrop();
    // Something hanging over the canvas's left edge stays off the bar.
    auto* over = Node("Over", *Canvas(), {0, 0}, {400, 40})->AddComponent<engine::Image>();
    over->rectTransform()->anchorMin = over->rectTransform()->anchorMax = {0, 0.5f};
    over->color = engine::Color::White();
    const engine::Texture frame = Frame();

    const float scale = std::min(width / 1280.0f, height / 720.0f);
    const int canvas_w = static_cast<int>(std::lround(1280 * scale));
    const int canvas_h = static_cast<int>(std::lround(720 * scale));
    const auto black = [](const Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; };
    const auto bar_sizes = [&](bool across) {
        // Along the middle row (across) or the middle column: black, canvas, black.
        const int n = across ? width : height;
        int first = 0, last = 0;
        while (first < n &&
               black(across ? At(frame, first, height / 2 + 60) : At(frame, width * 3 / 4, first))) {
            ++first;
        }
        while (last < n && black(across ? At(frame, width - 1 - last, height / 2 + 60)
                                        : At(frame, width * 3 / 4, height - 1 - last))) {
            ++last;
        }
        return std::pair{first, last};
    };
    const auto [left, right] = bar_sizes(true);
    const auto [top, bottom] = bar_sizes(false);
    EXPECT_NEAR(width - left - right, canvas_w, 1);
    EXPECT_NEAR(height - top - bottom, canvas_h, 1);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_LE(std::abs(top - bottom), 1);
    // Every pixel of the bars is black, the white part included.
    EXPECT_EQ(Count(frame, {0, 0, left, height}, black), left * height);
    EXPECT_EQ(Count(frame, {0, 0, width, top}, black), top * width);
    EXPECT_TRUE(IsBackdrop(At(frame, left, height / 2 + 60))) << "the canvas starts right after the bar";
    EXPECT_EQ(At(frame, left + 2, height / 2).r, 255) << "the image reaches the canvas's edge";
}

INSTANTIATE_TEST_SUITE_P(Outputs, Letterboxed,
                         ::testing::Values(Size{1280, 720}, Size{1001, 999}, Size{1203, 541},
                                           Size{2400, 1080}, Size{641, 1201}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A button in the middle of the canvas of a letterboxed output of odd size.
class PointerMapping : public RenderTest {
protected:
    static constexpr int kWidth = 1001, kHeight = 999;

    void SetUp() override {
        RenderTest::SetUp();
        Output(kWidth, kHeight);
        input_ = std::make_unique<engine::SdlInput>(*renderer_);
        auto* image = Node("Button", *Canvas(), {0, 0}, {200, 100})->AddComponent<engine::Image>();
        button_ = image->gameObject()->AddComponent<engine::Button>();
        button_->targetGraphic = image;
        button_->onClick.AddListener([this] { ++clicks_; });
        engine::headless::Headless::Step();
    }

    void TearDown() override {
        input_.reset();
        engine::Platform::Reset(); // answers still due would call into a finished test
        engine::Application::ResetQuit();
        RenderTest::TearDown();
    }

    // The output pixel of a canvas point.
    Vec2 Pixel(Vec2 canvas) const { return renderer_->letterbox().ToPixels(canvas); }

    void Mouse(Uint32 type, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::floor(pixel.x));
        e.button.y = static_cast<int>(std::floor(pixel.y));
        input_->Handle(e);
    }

    void Finger(Uint32 type, long long id, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = pixel.x / kWidth;
        e.tfinger.y = pixel.y / kHeight;
        input_->Handle(e);
    }

    int ClickWithMouse(Vec2 down, Vec2 up) {
        const int before = clicks_;
        Mouse(SDL_MOUSEBUTTONDOWN, down);
        Mouse(SDL_MOUSEBUTTONUP, up);
        engine::headless::Headless::Step();
        return clicks_ - before;
    }

    std::unique_ptr<engine::SdlInput> input_;
    engine::Button* button_ = nullptr;
    int clicks_ = 0;
};

struct Spot {
    const char* name;
    Vec2 canvas; // a point of the canvas
    Vec2 nudge;  // then moved by this many output pixels
    int clicks;
};

class ClickAt : public PointerMapping, public ::testing::WithParamInterface<Spot> {};

TEST_P(ClickAt, ClicksTheButtonOnlyOverIt) {
    const Spot& s = GetParam();
    const Vec2 at = Pixel(s.canvas) + s.nudge;
    EXPECT_EQ(ClickWithMouse(at, at), s.clicks);
}

// The button spans canvas x 540..740 and y 310..410.
INSTANTIATE_TEST_SUITE_P(Spots, ClickAt,
                         ::testing::Values(Spot{"Centre", {640, 360}, {0, 0}, 1},
                                           Spot{"InsideTheRightEdge", {740, 360}, {-2, 0}, 1},
                                           Spot{"OutsideTheRightEdge", {740, 360}, {2, 0}, 0},
                                           Spot{"InsideTheTopEdge", {640, 410}, {0, 2}, 1},
                                           Spot{"OutsideTheTopEdge", {640, 410}, {0, -2}, 0},
                                           Spot{"OutsideTheLowerLeftCorner", {540, 310}, {-2, 2}, 0},
                                           Spot{"InTheBarAboveTheCanvas", {640, 720}, {0, -20}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerMapping, ReleasedOffTheButtonIsNoClick) {
    EXPECT_EQ(ClickWithMouse(Pixel({640, 360}), Pixel({900, 360})), 0);
}

TEST_F(PointerMapping, ATouchClicksAndASecondFingerDoesNotMoveThePointer) {
    Finger(SDL_FINGERDOWN, 7, Pixel({640, 360}));
    Finger(SDL_FINGERDOWN, 8, Pixel({100, 100})); // a second finger, elsewhere
    Finger(SDL_FINGERUP, 8, Pixel({100, 100}));
    Finger(SDL_FINGERUP, 7, Pixel({650, 365}));
    engine::headless::Headless::Step();
    EXPECT_EQ(clicks_, 1);
    // SDL's mouse copies of the touch are not a second click.
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(input_->Handle(copy));
}

// Counts the frames in which the back key went down, as a window's update sees it.
class BackKeyWatch : public engine::Component {
public:
    int frames = 0;

protected:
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
    EXPECT_EQ(ClickWithMouse(Pixel({640, 160}), Pixel({640, 160})), 0) << "the button is elsewhere";
    ASSERT_TRUE(field->isFocused());
    // An IME commits composed text as one text event.
    for (const char* typed : {"王小", "明", "X"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, typed);
        input_->Handle(e);
    }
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
    ASSERT_TRUE(face_) << "no Noto Sans CJK TC (package fonts-noto-cjk)";
    auto* field = Node("Field", *Canvas(), {0, -200}, {900, 60})->AddComponent<engine::InputField>();
    auto* shown = Node("Text", *field->gameObject(), {0, 0}, {900, 60})->AddComponent<engine::Text>();
    shown->fontSize = 40;
    field->textComponent = shown;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });
    field->ActivateInputField();

    const char* kLong = "ㄨㄤˊ ㄒㄧㄠˇ ㄇㄧㄥˊ ㄉㄚˋ ㄐㄧㄚ ㄏㄠˇ"; // over 32 bytes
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
    const auto ink_right = [&] {
        const engine::Texture frame = Frame();
        const auto b =
            Bounds(frame, [](const RenderTest::Pixel& p) { return p.r > 128 && p.g > 128 && p.b > 128; });
        return b ? b->x1 : 0;
    };
    input_->Handle(ToSdl({SDL_TEXTEDITING, ""}));
    const int typed_only = ink_right();
    input_->Handle(ToSdl({SDL_TEXTEDITING, "ㄒㄧㄠˇ"}));
    EXPECT_GT(ink_right(), typed_only + 40);

    // Losing the focus ends it too; the entry ends with the typed text alone.
    Mouse(SDL_MOUSEBUTTONDOWN, Pixel({100, 700}));
    engine::headless::Headless::Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(shown->text, "王小明");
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
    return input.Handle(e);
}

TEST_F(PointerMapping, ADroppedPictureAnswersTheWaitingPickAndOtherFilesDoNot) {
    EXPECT_FALSE(Drop(*input_, "/home/player/Early.png")) << "no pick waits for it";
    std::optional<std::optional<std::string>> picked;
    engine::Platform::PickImage("Select a picture", "image/*",
                                [&](std::optional<std::string> path) { picked = path; });
    engine::headless::Headless::Frames(3);
    EXPECT_FALSE(picked) << "a desktop pick waits for the player, not for an earlier drop";
    EXPECT_FALSE(Drop(*input_, "/home/player/notes.txt"));
    engine::headless::Headless::Step();
    EXPECT_FALSE(picked) << "a file that is no picture does not answer";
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
    EXPECT_FALSE(picked);
    engine::headless::Headless::Step();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, std::nullopt);
    EXPECT_EQ(watch->frames, 0) << "the pick took the press";
    input_->Handle(e);
    engine::headless::Headless::Step();
    EXPECT_EQ(watch->frames, 1) << "with no pick the back key reaches the windows again";
}

} // namespace

namespace {

// A real window on SDL's dummy video driver (no display needed), resized
// the way a player drags its corner.
class ResizedWindow : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        engine::SdlRenderer::WindowOptions options;
        options.drawing = engine::SdlRenderer::Drawing::Software;
        renderer_ = engine::SdlRenderer::CreateWindow(options, face_.value_or(engine::SdlFonts::Face{}));
        ASSERT_TRUE(renderer_);
        input_ = std::make_unique<engine::SdlInput>(*renderer_);
    }
    void TearDown() override {
        input_.reset();
        renderer_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::unsetenv("SDL_VIDEODRIVER");
        RenderTest::TearDown();
    }
    std::unique_ptr<engine::SdlInput> input_;
};

TEST_F(ResizedWindow, CanvasFollowsTheNewSizeAndThePointerStillHitsTheButton) {
    Backdrop();
    auto* image = Node("Button", *Canvas(), {0, 0}, {200, 100})->AddComponent<engine::Image>();
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    SDL_SetWindowSize(renderer_->window(), 1001, 999);
    input_->Poll(); // the size change reaches the renderer and the screen
    EXPECT_EQ(renderer_->width(), 1001);
    EXPECT_EQ(renderer_->height(), 999);
    EXPECT_EQ(engine::Screen::width(), 1001);
    const engine::Texture frame = Frame();
    EXPECT_EQ(frame.width, 1001);
    const auto black = [](const Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; };
    EXPECT_TRUE(black(At(frame, 500, 100))) << "a bar above the canvas";
    EXPECT_TRUE(IsBackdrop(At(frame, 500, 250)));
    // The window's centre is the button's.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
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
