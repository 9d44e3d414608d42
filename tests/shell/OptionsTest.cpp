/*
 * Drives the options window through its own controls and checks both directions of its wiring.
 * Show copies the music, sound, voice and player data held by THelper, TClient and the sample
 * owner into sliders, toggles and labels, while clicks and slider moves write back to them. The
 * fixture sets up the player before it fetches the window, and frames advance only when a test
 * steps them, so an injected click or back key is followed by a step before its effect is checked.
 */
#include "ShellFixture.h"

#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TUsers.h"
#include "shell/TOptions_Window.h"
#include "support/Sample_Owner.h"

class OptionsTest : public ShellTest {
protected:
    // The id, name and chips given here come back as label text in the first test, for example
    // 1234 as "ID:1234", so the two places change together.
    void SetUp() override {
        ShellTest::SetUp();
        test_support::Sample_Owner(1234, "小明", 1234567);
        window = TOptions_Window::Instance();
    }
    TOptions_Window* window = nullptr;
};

TEST_F(OptionsTest, FillingTheWindowChangesNoSetting) {
    // Each saved flag is the opposite of its toggle's state below, so Show has to flip both
    // toggles. If a flip notified its listeners while filling, the write would be visible in the
    // flags checked afterwards.
    TClient::Instance().Save_Echo_Voice(false);
    TClient::Instance().Save_Report_Voice(true);
    // Toggles left the other way by an earlier opening.
    window->Echo_Voice_Toggle->SetIsOnWithoutNotify(true);
    window->Report_Voice_Toggle->SetIsOnWithoutNotify(false);
    // Music is off but has a volume. Moving the slider by hand turns music on, so this pair
    // exposes a Show that fills the slider as if the player had moved it.
    THelper::Music_Flag(false);
    THelper::Music_Silder_Volume(0.4f);

    window->Show("Close", nullptr);
    H::Step();
    EXPECT_FALSE(TClient::Instance().Save_Echo_Voice());
    EXPECT_TRUE(TClient::Instance().Save_Report_Voice());
    EXPECT_FALSE(window->Echo_Voice_Toggle->isOn());
    EXPECT_TRUE(window->Report_Voice_Toggle->isOn());
    EXPECT_FALSE(THelper::Music_Flag()); // setting the slider did not switch music on
    EXPECT_FLOAT_EQ(window->Music_Slider->value(), 0.4f);
    EXPECT_TRUE(window->Music_Disabled_Image->gameObject()->activeSelf());
    EXPECT_FALSE(window->Sound_Disabled_Image->gameObject()->activeSelf());
    EXPECT_EQ(window->ID_Text->text, "ID:1234");
    EXPECT_EQ(window->NickName_Text->text, "小明");
    EXPECT_EQ(window->Chip_Text->text, "1234567");
    EXPECT_EQ(window->OK_Button_Text->text, "Close");

    // The player's own changes do reach the session.
    H::Click("Echo_Voice_Toggle");
    H::Step();
    EXPECT_TRUE(TClient::Instance().Save_Echo_Voice());
}

TEST_F(OptionsTest, SwitchesAndSliders) {
    window->Show("Close", nullptr);
    H::Step();
    // A track has to be playing so that the switch and the slider have a volume to act on.
    THelper::PlayMusic("Title", 0, 0, true);

    H::Click("Music_Button"); // off: silent at once
    H::Step();
    EXPECT_FALSE(THelper::Music_Flag());
    EXPECT_EQ(music->Volume(), 0);
    EXPECT_TRUE(window->Music_Disabled_Image->gameObject()->activeSelf());

    window->Music_Slider->SetValue(0.7f); // moving the slider while off turns music on
    EXPECT_TRUE(THelper::Music_Flag());
    EXPECT_FLOAT_EQ(THelper::Music_Silder_Volume(), 0.7f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.7f);
    EXPECT_FALSE(window->Music_Disabled_Image->gameObject()->activeSelf());

    H::Click("Sound_Button");
    H::Step();
    EXPECT_FALSE(THelper::Sound_Flag());
    // The same rule as for music: a slider moved while its switch is off turns the switch back on
    // and sets the volume.
    window->Sound_Slider->SetValue(0.2f);
    EXPECT_TRUE(THelper::Sound_Flag());
    EXPECT_FLOAT_EQ(THelper::Sound_Volume(), 0.2f);
}

TEST_F(OptionsTest, OkAndTheBackKeyRunTheCallbackAndClose) {
    // Neither callback closes the window, so the closing checked below is the window's own work.
    // The exact counts 1 and 2 also show that each way out runs the callback once.
    int closed = 0;
    window->Show("Close", [&] { ++closed; });
    H::Step();
    H::Back();
    H::Step();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(TOptions_Window::Is_Active());
    window->Show("Close", [&] { ++closed; });
    H::Step();
    H::Click("OK_Button");
    H::Step();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(TOptions_Window::Is_Active());
}

TEST_F(OptionsTest, SlidersAndSwitchesShowTheirValueWithTheirOwnParts) {
    THelper::Music_Silder_Volume(0.25f);
    THelper::Sound_Silder_Volume(1.0f);
    TClient::Instance().Save_Echo_Voice(true);
    TClient::Instance().Save_Report_Voice(false);
    window->Show("Close", nullptr);
    H::RunFor(1.1); // filled and scaled in
    // The fill starts at the bar's left edge and covers the value's share of its width, with the
    // handle centred on the fill's end. For a bar at x 100 that is 200 wide, 0.25 gives a fill of
    // 50 and a handle at 150.
    auto expect_at = [](engine::Slider* slider, float value) {
        ASSERT_NE(slider->fillRect, nullptr);
        ASSERT_NE(slider->handleRect, nullptr);
        const engine::Rect bar = slider->rectTransform()->CanvasRect();
        const engine::Rect fill = slider->fillRect->CanvasRect();
        EXPECT_NEAR(fill.x, bar.x, 1e-3);
        EXPECT_NEAR(fill.width, bar.width * value, 1e-3);
        EXPECT_NEAR(slider->handleRect->CanvasRect().center().x, bar.x + bar.width * value, 1e-3);
        EXPECT_NEAR(slider->handleRect->CanvasRect().center().y, bar.center().y, 1e-3);
    };
    expect_at(window->Music_Slider, 0.25f);
    expect_at(window->Sound_Slider, 1.0f);
    window->Music_Slider->SetValue(0.75f);
    expect_at(window->Music_Slider, 0.75f);

    // The "on" picture of a switch shows exactly while it is on, and a pointer
    // on it reaches the switch.
    ASSERT_NE(window->Echo_Voice_Toggle->graphic, nullptr);
    EXPECT_TRUE(window->Echo_Voice_Toggle->graphic->enabled());
    EXPECT_FALSE(window->Report_Voice_Toggle->graphic->enabled());
    // Clicking by position rather than by name sends the pointer through whatever is drawn at the
    // switch's centre.
    H::ClickAt(window->Report_Voice_Toggle->rectTransform()->CanvasRect().center());
    H::Step();
    EXPECT_TRUE(TClient::Instance().Save_Report_Voice());
    EXPECT_TRUE(window->Report_Voice_Toggle->graphic->enabled());
}
