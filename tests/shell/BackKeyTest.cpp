// One press of the back key acts once: the top-most window that takes it,
// nothing under it, and nothing at all while the fader runs.
#include "ShellFixture.h"

#include "engine/BackKeyHandler.h"
#include "engine/Input.h"
#include "shell/TBusy_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TOptions_Window.h"

namespace {

using engine::GameObject;

// What a scene controller does with the key no window took.
class TFallback : public engine::Component, public engine::BackKeyHandler {
public:
    static inline int Pressed = 0;
    bool BackKeyFallback() const override { return true; }

protected:
    void Update() override {
        if (engine::Input::TakeBackKey(this))
            ++Pressed;
    }
};

class BackKeyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TFallback::Pressed = 0;
        // The controller's object comes last, in front of the windows made before it.
        engine::SceneManager::Register("Back", [](GameObject& canvas) {
            GameObject::Create("Manger", &canvas)->AddComponent<TFallback>();
        });
        engine::SceneManager::LoadScene("Back");
        H::Step();
    }

    static void Ask() {
        TMessage_Window::Instance()->Show(
            "離開遊戲?", "OK", [] { TMessage_Window::Off(); }, "Cancel", [] { TMessage_Window::Off(); });
    }
};

TEST_F(BackKeyTest, OnePressClosesOnlyTheTopWindow) {
    TOptions_Window::Instance()->Show("Close", nullptr);
    Ask(); // in front of the options
    H::Step();
    ASSERT_TRUE(TOptions_Window::Is_Active());
    ASSERT_TRUE(TMessage_Window::Is_Active());

    H::Back();
    H::Step();
    EXPECT_FALSE(TMessage_Window::Is_Active());
    EXPECT_TRUE(TOptions_Window::Is_Active());
    EXPECT_EQ(TFallback::Pressed, 0);

    H::Back();
    H::Step();
    EXPECT_FALSE(TOptions_Window::Is_Active());
    EXPECT_EQ(TFallback::Pressed, 0);

    // With no window open the controller gets it.
    H::Back();
    H::Step();
    EXPECT_EQ(TFallback::Pressed, 1);
}

TEST_F(BackKeyTest, AWindowThatOnlyBlocksSwallowsTheKey) {
    TBusy_Window::Instance()->Show();
    H::Step();
    H::Back();
    H::Step();
    EXPECT_TRUE(TBusy_Window::Is_Active());
    EXPECT_EQ(TFallback::Pressed, 0);
}

TEST_F(BackKeyTest, NothingActsWhileTheFaderRuns) {
    Ask();
    H::Step();
    TFader_Image::Instance()->FaderIn(0.5f, "");
    H::Step();
    ASSERT_TRUE(TFader_Image::Instance()->IsBusy());
    H::Back();
    H::Step();
    EXPECT_TRUE(TMessage_Window::Is_Active());
    EXPECT_EQ(TFallback::Pressed, 0);
}

} // namespace
