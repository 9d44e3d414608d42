// A desktop window on SDL's dummy video driver (no display needed): the
// full-screen keys, the size kept for the next run, and frames drawn only
// when they show something new.

#include "RenderFixture.h"

#include "engine/Input.h"
#include "engine/Text.h"

namespace {

class WindowStateTest : public WindowTest {
protected:
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        input_->Handle(e);
    }
    bool Fullscreen() const { return (SDL_GetWindowFlags(renderer_->window()) & SDL_WINDOW_FULLSCREEN) != 0; }
};

TEST_F(WindowStateTest, F11AndAltEnterSwitchFullScreenAndPlainEnterStaysAKey) {
    struct Step {
        SDL_Keycode key;
        Uint16 mod;
        bool repeat;
        bool fullscreen_after;
    };
    const Step steps[] = {
        {SDLK_F11, KMOD_NONE, false, true},
        {SDLK_F11, KMOD_NONE, true, true}, // a held key switches once
        {SDLK_F11, KMOD_NONE, false, false},
        {SDLK_RETURN, KMOD_LALT, false, true},
        {SDLK_KP_ENTER, KMOD_RALT, false, false},
        {SDLK_RETURN, KMOD_NONE, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(s.key)) + (s.mod ? " with Alt" : "") +
                     (s.repeat ? " repeated" : ""));
        Key(s.key, s.mod, s.repeat);
        EXPECT_EQ(Fullscreen(), s.fullscreen_after);
    }
    EXPECT_EQ(engine::Input::pending(), 1u) << "only the plain Enter goes to the game";
}

TEST_F(WindowStateTest, TheNextRunGetsThePlainWindowsSizeNotTheFullScreens) {
    SDL_SetWindowSize(renderer_->window(), 1000, 600);
    input_->Poll();
    Key(SDLK_F11);
    input_->Poll();
    ASSERT_TRUE(Fullscreen());
    engine::WindowSettings s = window_->Settings();
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 600);
    Key(SDLK_F11);
    input_->Poll();
    s = window_->Settings();
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 600);
}

TEST_F(WindowStateTest, AStillSceneIsDrawnOnceAndAgainAfterAChangeOrAnUncoveredWindow) {
    Backdrop();
    auto* label = Node("Label", *Canvas(), {0, 0}, {400, 80})->AddComponent<engine::Text>();
    label->text = "0";
    engine::headless::Headless::Step();
    EXPECT_TRUE(renderer_->DrawChanged()) << "the first frame";
    engine::headless::Headless::Frames(5);
    EXPECT_FALSE(renderer_->DrawChanged()) << "nothing moved";
    label->text = "1";
    EXPECT_TRUE(renderer_->DrawChanged());
    EXPECT_FALSE(renderer_->DrawChanged());
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    input_->Handle(exposed);
    EXPECT_TRUE(renderer_->DrawChanged()) << "the window lost what it showed";
    SDL_SetWindowSize(renderer_->window(), 1100, 700);
    input_->Poll();
    EXPECT_TRUE(renderer_->DrawChanged()) << "a new size";
    renderer_->Draw();
    EXPECT_FALSE(renderer_->DrawChanged()) << "a forced draw counts as shown";
}

} // namespace

namespace {

using SlowMotion = WindowTest;

TEST_F(SlowMotion, AMoveIsDrawnWhenAPixelChangesAndExactlyWhereItStops) {
    Backdrop();
    auto* bar = Node("Bar", *Canvas(), {0, 0}, {300, 20})->AddComponent<engine::Image>();
    bar->color = engine::Color::White();
    engine::headless::Headless::Step();
    ASSERT_TRUE(renderer_->DrawChanged());
    // A tenth of a pixel a frame (the window is 1280 x 720: a canvas unit is a pixel).
    int drawn = 0;
    for (int i = 1; i <= 30; ++i) {
        bar->rectTransform()->anchoredPosition = {0.1f * static_cast<float>(i), 0};
        drawn += renderer_->DrawChanged();
    }
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 4) << "three whole pixels, not thirty frames";
    // It stops 0.05 px further: no pixel changes. The frame it rests in is
    // made again and its drawing compared with the one shown: the same whole
    // pixels, so nothing is drawn, and what shows is that frame exactly.
    bar->rectTransform()->anchoredPosition = {3.05f, 0};
    renderer_->DrawChanged();
    EXPECT_FALSE(renderer_->DrawChanged()) << "at rest, as shown";
    EXPECT_FALSE(renderer_->DrawChanged());
    const engine::Texture shown = renderer_->ReadPixels();
    renderer_->Draw();
    EXPECT_EQ(shown.rgba, renderer_->ReadPixels().rgba) << "the frame at rest, drawn whole";
    // A fade by a colour's byte is drawn at once.
    bar->color = engine::Color{1, 1, 1, 254.0f / 255.0f};
    EXPECT_TRUE(renderer_->DrawChanged());
}

} // namespace
