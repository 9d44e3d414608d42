/*
 * Drives the shell's windows through their whole life: made or found by Instance, filled by Show,
 * used by clicks and the back key, and hidden by Off, by Hide or by a scene change. Time moves
 * only when a test steps the headless engine, so animations can be checked part way through with
 * exact numbers. The later tests cover the banner strip and the two spinners, whose pictures
 * depend on the time or frames that have passed.
 */
#include "ShellFixture.h"

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "shell/TAD_Image.h"
#include "shell/TBusy_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TShell_Templates.h"

#include <cmath>

using engine::GameObject;
using engine::MissingObjectError;

TEST_F(ShellTest, InstanceMakesOneCopyAndOffNeverMakesOne) {
    // Hiding a window that does not exist must not create one just to hide it.
    TMessage_Window::Off();
    EXPECT_EQ(Count_Under_Canvas("TMessage_Window"), 0);
    EXPECT_FALSE(TMessage_Window::Is_Active());

    TMessage_Window* window = TMessage_Window::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TMessage_Window::Instance(), window);
    EXPECT_EQ(Count_Under_Canvas("TMessage_Window"), 1);
    // Made hidden, at scale 1, named after its class.
    EXPECT_FALSE(TMessage_Window::Is_Active());
    EXPECT_EQ(window->gameObject()->name(), "TMessage_Window");
    EXPECT_EQ(window->rectTransform()->localScale.x, 1);

    // A scene change destroys it; the next Instance makes a new one.
    engine::SceneManager::Register("Other", [](GameObject&) {});
    engine::SceneManager::LoadScene("Other");
    H::Step();
    EXPECT_FALSE(TMessage_Window::Is_Active());
    // The old copy went with its scene, so this call has to notice that its window is gone, and
    // again make no new one.
    TMessage_Window::Off();
    EXPECT_EQ(Count_Under_Canvas("TMessage_Window"), 0);
    EXPECT_NE(TMessage_Window::Instance(), nullptr);
    EXPECT_EQ(Count_Under_Canvas("TMessage_Window"), 1);
}

// A window already in the scene is used instead of a copy of the template. The decoy carries the
// lookup name but not the window component, so a search by name alone would stop at the wrong
// object.
TEST_F(ShellTest, AWindowPlacedInTheSceneIsFoundByItsLookupName) {
    engine::SceneManager::Register("Placed", [](GameObject& canvas) {
        GameObject* decoy = GameObject::Create("Message_Window", &canvas); // the name without the window
        (void)decoy;
        engine::Resources::Instantiate("Windows/TMessage_Window", &canvas)->SetName("Message_Window");
    });
    engine::SceneManager::LoadScene("Placed");
    H::Step();
    // The decoy was created first and is child 0, which makes the placed window child 1.
    GameObject* placed = Canvas()->GetChild(1);
    ASSERT_TRUE(placed->activeSelf());
    TMessage_Window::Off(); // the controllers' start: found and hidden
    EXPECT_FALSE(placed->activeSelf());
    EXPECT_EQ(TMessage_Window::Instance()->gameObject(), placed);
    // The placed window goes by "Message_Window", so a count of 0 for the class name shows that no
    // template copy was made beside it.
    EXPECT_EQ(Count_Under_Canvas("TMessage_Window"), 0);
}

TEST_F(ShellTest, ATemplateWithoutANamedControlIsAFaultWithTheLookupText) {
    // Replaces the registered template with one that lacks a control; the Register call at the end
    // puts the shell's own back.
    engine::Resources::RegisterPrefab("Windows/TNoService_Window", [](GameObject& root) {
        for (const char* name : {"OK_Button", "Cancel_Button"})
            GameObject::Create(name, &root)->AddComponent<engine::Button>();
        for (const char* name : {"OK_Button_Text", "Cancel_Button_Text", "Message_Text"})
            GameObject::Create(name, &root)->AddComponent<engine::Text>();
        // The component is added after its controls, so the lookup can fail only for the one left
        // out.
        root.AddComponent<TNoService_Window>(); // no "Border_Object"
    });
    try {
        TNoService_Window::Instance();
        FAIL() << "no error";
    } catch (const MissingObjectError& e) {
        EXPECT_STREQ(e.what(), "TNoService_Window Child Border_Object(game object) is null !!!");
    }
    H::Step();
    // The half-built copy does not stay behind on the canvas after the error.
    EXPECT_EQ(Count_Under_Canvas("TNoService_Window"), 0);
    TShell_Templates::Register();
}

TEST_F(ShellTest, BannerStripHeight) {
    H::SetScreen(1080, 1920, 480);
    EXPECT_EQ(THelper::AD_Height(), 0);
    THelper::Show_Banner();
    // 52 × 3 = 156, and 156 × 480 / 1080 = 69.33, which rounds to 69.
    EXPECT_EQ(THelper::AD_Height(), 69); // round(52 × 3 × 480 / 1080)
    TNoService_Window::Instance()->Show("m", "OK", nullptr, "", nullptr);
    const auto* rect = TNoService_Window::Instance()->rectTransform();
    // Only the top edge moves down, by the height of the strip; the bottom edge and the right
    // anchor stay on the canvas's border.
    EXPECT_EQ(rect->offsetMax().y, -69);
    EXPECT_EQ(rect->offsetMin().y, 0);
    EXPECT_EQ(rect->anchorMax.x, 1);
    THelper::Hide_Banner();
    EXPECT_EQ(THelper::AD_Height(), 0);
}

TEST_F(ShellTest, MessageWindowButtonsRunCallbacksAndNeverCloseIt) {
    auto* window = TMessage_Window::Instance();
    int ok = 0;
    window->Show(
        "離開遊戲?", "OK", [&] { ++ok; }, "", nullptr);
    EXPECT_TRUE(TMessage_Window::Is_Active());
    EXPECT_EQ(window->Message_Text->text, "離開遊戲?"); // written at once
    EXPECT_TRUE(window->OK_Button->gameObject()->activeSelf());
    EXPECT_FALSE(window->Cancel_Button->gameObject()->activeSelf()); // empty label
    // Shown from hidden, the row is laid out again: OK alone in its middle.
    const auto row = window->OK_Button->gameObject()->parent()->rectTransform()->CanvasRect();
    EXPECT_NEAR(window->OK_Button->rectTransform()->CanvasRect().center().x, row.center().x, 1e-3);

    // No cancel callback: the back key and Cancel leave it open.
    H::Back();
    H::Step();
    // The hidden button cannot be tapped, so its event is raised directly to reach the handler.
    window->Cancel_Button->onClick.Invoke();
    EXPECT_TRUE(TMessage_Window::Is_Active());
    // OK runs its callback and nothing else.
    H::Click("OK_Button");
    H::Step();
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(TMessage_Window::Is_Active());

    // With a cancel callback the back key runs it, even with the button hidden.
    int cancelled = 0;
    // Showing a window that is already open replaces its text and both callbacks. The callback
    // calls Off itself because this window does not close on its own.
    window->Show("回到大廳?", "OK", nullptr, "", [&] {
        ++cancelled;
        TMessage_Window::Off();
    });
    H::Back();
    H::Step();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(TMessage_Window::Is_Active());
}

TEST_F(ShellTest, MessageWindowBackdropDarkensOverAQuarterSecond) {
    auto* window = TMessage_Window::Instance();
    auto* backdrop = window->GetComponent<engine::Image>();
    window->Show("m", "OK", nullptr, "Cancel", nullptr);
    EXPECT_EQ(backdrop->color.a, 0);
    H::Step(0.1f);
    // 0.1 s of the 0.25 s fade gives 0.1 / 0.25 = 0.4. After three steps the same sum would be 0.3
    // / 0.25 = 1.2, which is why the value has to be held at 1.
    EXPECT_NEAR(backdrop->color.a, 0.4f, 1e-5);
    H::Step(0.1f);
    H::Step(0.1f); // past the end: held at full, not beyond
    EXPECT_FLOAT_EQ(backdrop->color.a, 1.0f);
    // The timer is back at 0 once the fade has ended.
    EXPECT_EQ(window->Action_Time1(), 0);
}

TEST_F(ShellTest, NoticeDialogWritesItsTextsOnTheNextFrameAndClosesAnimated) {
    auto* window = TNoService_Window::Instance();
    bool ok = false;
    window->Show(
        "您已被請出房間", "OK", [&] { ok = true; }, "", nullptr);
    // Unlike the message window, this one does not write its text within Show, so code that reads
    // the label right after Show still finds the old content. The border starts at scale 0 and
    // grows from there.
    EXPECT_EQ(window->Message_Text->text, "");
    EXPECT_EQ(window->Border_Object->rectTransform()->localScale.x, 0);
    H::Step();
    EXPECT_EQ(window->Message_Text->text, "您已被請出房間");
    EXPECT_EQ(window->OK_Button_Text->text, "OK");
    EXPECT_FALSE(window->Cancel_Button->gameObject()->activeSelf());
    // Half a second is enough for the border to reach full size.
    H::RunFor(0.5);
    EXPECT_FLOAT_EQ(window->Border_Object->rectTransform()->localScale.x, 1);

    H::Click("OK_Button");
    H::Step();
    EXPECT_TRUE(ok);
    // The callback has already run while the window is still on screen, so a callback must not
    // assume that the dialog is gone.
    EXPECT_TRUE(TNoService_Window::Is_Active()); // still scaling out
    H::RunFor(0.25);
    EXPECT_FALSE(TNoService_Window::Is_Active());
}

TEST_F(ShellTest, ConnectionLostDialog) {
    auto* window = TDiscount_Window::Instance();
    int retries = 0;
    window->Show(
        "連線失敗，重新連線", "重試", [&] { ++retries; }, "", nullptr);
    H::Step();
    EXPECT_EQ(window->Message_Text->text, "連線失敗，重新連線");
    EXPECT_TRUE(window->Retry_Button->gameObject()->activeSelf());
    EXPECT_FALSE(window->Exit_Button->gameObject()->activeSelf()); // empty exit label
    // The retry button alone, centred in its row.
    const auto row = window->Retry_Button->gameObject()->parent()->rectTransform()->CanvasRect();
    EXPECT_NEAR(window->Retry_Button->rectTransform()->CanvasRect().center().x, row.center().x, 1e-3);
    H::Click("Retry_Button");
    H::Step();
    EXPECT_EQ(retries, 1);
    // This dialog closes without the scaling out that the notice dialog shows after a click.
    EXPECT_FALSE(TDiscount_Window::Is_Active()); // gone before the next frame

    // The action runs first and the hide after it: a Show from inside the
    // action is closed at once.
    window->Show(
        "x", "重試", [&] { TDiscount_Window::Instance()->Show("again", "重試", nullptr, "離開", nullptr); },
        "離開", nullptr);
    H::Step();
    H::Click("Retry_Button");
    H::Step();
    EXPECT_FALSE(TDiscount_Window::Is_Active());
}

// Each window goes through two rounds. The first lets the animated hide finish, to prove that it
// really closes the window; the second calls Show half way through, and the abandoned hide must
// neither close the window later nor leave it shrunk.
TEST_F(ShellTest, AShowDuringAnAnimatedHideKeepsTheWindowOpen) {
    struct Case {
        const char* window;
        std::function<void()> show;
        std::function<void()> hide_animated;
        std::function<bool()> active;
        std::function<engine::RectTransform*()> scaled; // what the hide shrinks
        // How long the hide animation lasts; the waits below are derived from it.
        double hide_seconds;
    };
    const Case cases[] = {
        {"TNoService_Window", [] { TNoService_Window::Instance()->Show("m", "OK", nullptr, "", nullptr); },
         [] { TNoService_Window::Instance()->Hide(true); }, [] { return TNoService_Window::Is_Active(); },
         [] { return TNoService_Window::Instance()->Border_Object->rectTransform(); }, 0.25},
        {"TDiscount_Window",
         [] { TDiscount_Window::Instance()->Show("m", "重試", nullptr, "離開", nullptr); },
         [] { TDiscount_Window::Instance()->Hide(true); }, [] { return TDiscount_Window::Is_Active(); },
         [] { return TDiscount_Window::Instance()->Border_Object->rectTransform(); }, 0.25},
        {"TOptions_Window", [] { TOptions_Window::Instance()->Show("Close", nullptr); },
         [] { TOptions_Window::Instance()->Hide(true); }, [] { return TOptions_Window::Is_Active(); },
         [] { return TOptions_Window::Instance()->rectTransform(); }, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        c.show();
        // Lets the opening animation end, so that the hide starts from full size.
        H::RunFor(1.0);
        c.hide_animated();
        // The extra 0.1 s puts the check clearly past the end, at 0.35 s or 0.6 s.
        H::RunFor(c.hide_seconds + 0.1);
        EXPECT_FALSE(c.active()); // the animated hide ends hidden

        c.show();
        H::RunFor(1.0);
        c.hide_animated();
        // Stops at 0.125 s or 0.25 s, with the window still active but partly shrunk.
        H::RunFor(c.hide_seconds / 2);
        EXPECT_TRUE(c.active());
        c.show(); // reopened half way through the hide
        // Much longer than the rest of the hide, so a hide that was still running would have
        // closed the window by now.
        H::RunFor(1.5);
        EXPECT_TRUE(c.active());
        EXPECT_FLOAT_EQ(c.scaled()->localScale.x, 1.0f);
    }
}

TEST_F(ShellTest, BusySpinnerPlacesItsDotsOnARing) {
    auto* window = TBusy_Window::Instance();
    window->Show();
    H::Step(0.02f); // Start, then one step
    const auto& dots = window->Busyindicator_Image_List();
    ASSERT_EQ(dots.size(), 8u);
    const engine::Vec2 size = window->rectTransform()->size();
    // The radius follows the shorter side, so the ring fits the window in portrait and landscape.
    EXPECT_FLOAT_EQ(window->Busyindicator_R(), 0.35f * std::min(size.x, size.y));
    EXPECT_FLOAT_EQ(dots[0]->rectTransform()->localScale.x, 1.0f);
    // Dot 4 is half way round the eight, where the scale has dropped from 1 to 0.75.
    EXPECT_FLOAT_EQ(dots[4]->rectTransform()->localScale.x, 0.75f);
    EXPECT_FLOAT_EQ(dots[0]->color.a, 1.0f);
    EXPECT_EQ(window->Frame(), 1);
    // Step 0 put dot 0 straight above the centre and dot 2 a quarter turn back.
    const engine::Vec3 c = window->Loading_Image->rectTransform()->position();
    const float r = window->Busyindicator_R();
    EXPECT_NEAR(dots[0]->rectTransform()->position().y - c.y, r, 1e-3);
    // Eight dots stand 360 / 8 = 45 degrees apart, so dot 2 is 90 degrees from the top. It lies
    // straight to the left, at -r.
    EXPECT_NEAR(dots[2]->rectTransform()->position().x - c.x, -r, 1e-3);
    H::Frames(10);
    // The counter goes up by one per frame: 1 from the first step and 10 more.
    EXPECT_EQ(window->Frame(), 11);
}

TEST_F(ShellTest, BannerStripStaysAfterTheBannerHides) {
    engine::SceneManager::Register("Table", [](GameObject& canvas) {
        GameObject::Create("TAD_Image", &canvas)->AddComponent<TAD_Image>();
    });
    engine::SceneManager::LoadScene("Table");
    H::Step();
    // The screen is set before Show, because the strip's height is worked out from it.
    H::SetScreen(1080, 1920, 480);
    TAD_Image* strip = TAD_Image::Instance();
    ASSERT_NE(strip, nullptr);
    strip->Show();
    EXPECT_TRUE(THelper::Banner_Flag());
    // The strip reaches 69 down from its anchor, the same height as the banner in the test of the
    // strip's height above.
    EXPECT_EQ(strip->rectTransform()->offsetMin().y, -69);
    strip->Hide();
    EXPECT_FALSE(THelper::Banner_Flag());
    EXPECT_FALSE(engine::Ads::BannerShown());
    EXPECT_TRUE(strip->gameObject()->activeSelf()); // the band stays covered
    // Hide takes away only the banner; Off is what removes the strip itself.
    TAD_Image::Off();
    EXPECT_FALSE(strip->gameObject()->activeSelf());
}

TEST_F(ShellTest, SmallSpinnerTurnsItsShadesOncePerSecond) {
    GameObject* panel = GameObject::Create("Busy_Image", Canvas());
    std::vector<engine::Image*> images;
    for (int i = 0; i < 12; ++i)
        images.push_back(
            GameObject::Create("Loading_Image" + std::to_string(i), panel)->AddComponent<engine::Image>());
    // Nothing hands the images over, so the component has to find them in the panel; they are
    // created before it for that reason.
    panel->AddComponent<TBusy_Image>();
    // Twelve shades in one second make k = 0.25 × 12 = 3. Image i gets ((i - k) mod 12) / 12, so
    // image 4 has 1/12 and image 2, with -1 mod 12 = 11, has 11/12.
    H::Step(0.25f); // k = 3: image 3 is black, the one before it nearly white
    EXPECT_EQ(images[3]->color.r, 0);
    EXPECT_FLOAT_EQ(images[4]->color.r, 1.0f / 12);
    EXPECT_FLOAT_EQ(images[2]->color.r, 11.0f / 12);
    // At 1.25 s the count is 15, and 15 mod 12 is 3 again.
    H::Step(1.0f); // a whole turn later the same picture
    EXPECT_EQ(images[3]->color.r, 0);
}

TEST_F(ShellTest, ScenePartsMadeByTheTemplatesCarryTheirPictures) {
    // The small spinner: spoke i is the picture of spoke i, over the whole panel.
    GameObject* panel = TBusy_Image::Build(*Canvas(), 64);
    auto* spinner = panel->GetComponent<TBusy_Image>();
    ASSERT_NE(spinner, nullptr);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const engine::Image* spoke = spinner->Loading_Image_ary[static_cast<std::size_t>(i)];
        ASSERT_NE(spoke->sprite, nullptr);
        // Sprite names have two digits: spoke 7 shows "07" and spoke 10 shows "10".
        EXPECT_EQ(spoke->sprite->name(), (i < 10 ? "0" : "") + std::to_string(i));
        EXPECT_EQ(spoke->rectTransform()->size().x, 64);
    }
    H::Step(0.25f);
    EXPECT_EQ(spinner->Loading_Image_ary[3]->color.r, 0); // and it turns

    // The banner strip is found by its window and shows the strip's picture.
    GameObject* strip = TAD_Image::Build(*Canvas());
    // The strip made by Build is the one that Instance finds, with no scene load in between.
    ASSERT_EQ(TAD_Image::Instance(), strip->GetComponent<TAD_Image>());
    const auto* image = strip->GetComponent<engine::Image>();
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name(), "BannerStrip");
}
