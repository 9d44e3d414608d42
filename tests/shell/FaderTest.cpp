#include "ShellFixture.h"

#include <algorithm>

#include "engine/Image.h"
#include "engine/Time.h"
#include "shell/TFader_Image.h"
#include "shell/TFlash_Color_Text.h"
#include "shell/TFlash_Image.h"
#include "shell/TFlash_Text.h"

using engine::GameObject;

class FaderTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* name : {"Title", "Tessaro"})
            engine::SceneManager::Register(name, [this, name](GameObject&) { loaded.push_back(name); });
        engine::SceneManager::LoadScene("Title");
        loaded.clear();
    }
    std::vector<std::string> loaded;
};

TEST_F(FaderTest, AFadeLoadsTheSceneOnTheFirstFramePastItsRealTime) {
    TFader_Image* fader = TFader_Image::Instance();
    auto* image = fader->GetComponent<engine::Image>();
    fader->FaderIn(0.5f, "Tessaro");
    EXPECT_TRUE(fader->IsBusy());
    // Slow frames: game time barely moves, real time is what counts.
    H::Step(0.001f, 0.2);
    EXPECT_NEAR(image->color.a, 0.4f, 1e-5);
    H::Step(0.001f, 0.2);
    EXPECT_TRUE(loaded.empty());
    H::Step(0.001f, 0.2); // 0.6 s of real time: full cover and the scene change
    EXPECT_EQ(loaded, std::vector<std::string>{"Tessaro"});
    EXPECT_EQ(engine::SceneManager::Active().name(), "Tessaro");
}

TEST_F(FaderTest, ASecondFadeSwitchesAtOnce) {
    TFader_Image* fader = TFader_Image::Instance();
    fader->FaderIn(0.5f, "Tessaro");
    H::Step();
    fader->FaderIn(0.5f, "Title");
    H::Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
}

TEST_F(FaderTest, HidingTheFaderMidFadeEndsTheFade) {
    TFader_Image* fader = TFader_Image::Instance();
    fader->FaderIn(0.5f, "Tessaro");
    H::Step();
    TFader_Image::Off();
    EXPECT_FALSE(fader->IsBusy()); // nothing runs any more
    H::RunFor(1.0);
    EXPECT_TRUE(loaded.empty());
    // A new fade starts from the beginning rather than switching at once.
    fader->FaderIn(0.5f, "Tessaro");
    EXPECT_TRUE(fader->IsBusy());
    H::RunFor(0.4);
    EXPECT_TRUE(loaded.empty());
    H::RunFor(0.2);
    EXPECT_EQ(loaded, std::vector<std::string>{"Tessaro"});
}

TEST_F(FaderTest, FadeOutUncoversThenHidesAndCallsBack) {
    TFader_Image* fader = TFader_Image::Instance();
    fader->Mask_On();
    EXPECT_EQ(fader->GetComponent<engine::Image>()->color.a, 1);
    bool done = false;
    fader->FaderOut(0.25f, [&] { done = true; });
    H::RunFor(0.2);
    EXPECT_FALSE(done);
    EXPECT_TRUE(fader->IsBusy());
    H::RunFor(0.1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(fader->IsBusy());
    EXPECT_FALSE(TFader_Image::Is_Active());
}

class FlashTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto* text = GameObject::Create("Add_Score_Text", Canvas())->AddComponent<engine::Text>();
        text->color = {1, 1, 0, 0.8f};
        flash = text->gameObject()->AddComponent<TFlash_Text>();
        self = text;
        H::Step(); // created: it hides itself
    }
    TFlash_Text* flash = nullptr;
    engine::Text* self = nullptr;
};

TEST_F(FlashTest, BlinksThenHidesOrStays) {
    EXPECT_FALSE(flash->gameObject()->activeSelf());
    flash->Show("+200", 1.0f, false);
    EXPECT_EQ(self->text, "+200");
    std::vector<float> alphas;
    for (int i = 0; i < 10; ++i) {
        H::Step(0.1f);
        alphas.push_back(self->color.a);
    }
    // Visible 0.3 s, invisible 0.2 s of every half second, then gone.
    EXPECT_EQ(alphas, (std::vector<float>{0.8f, 0.8f, 0.0f, 0.0f, 0.8f, 0.8f, 0.8f, 0.0f, 0.0f, alphas[9]}));
    EXPECT_FALSE(flash->gameObject()->activeSelf());

    flash->Show("-50", 0.5f, true);
    H::RunFor(0.6, 0.1f);
    EXPECT_TRUE(flash->gameObject()->activeSelf());
    EXPECT_EQ(self->text, "-50");
    EXPECT_EQ(self->color, (engine::Color{1, 1, 0, 0.8f}));
}

TEST_F(FlashTest, ZeroTimeShowsSteadily) {
    flash->Show("+10", 0, false);
    H::RunFor(2.0);
    EXPECT_TRUE(flash->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(self->color.a, 0.8f);
}

TEST_F(FlashTest, InfoBlinksRedAndReturnsToTheShownText) {
    flash->Show("+10", 0, false);
    flash->Show_Info("點數不足");
    EXPECT_EQ(self->color.r, 1);
    EXPECT_EQ(self->color.g, 0);
    H::RunFor(3.05, 0.1f);
    EXPECT_TRUE(flash->gameObject()->activeSelf());
    EXPECT_EQ(self->text, "+10");
    EXPECT_EQ(self->color, (engine::Color{1, 1, 0, 0.8f}));

    flash->Hiden();
    flash->Show_Info("點數不足"); // nothing was showing: it hides afterwards
    H::RunFor(3.05, 0.1f);
    EXPECT_FALSE(flash->gameObject()->activeSelf());
}

TEST_F(FlashTest, AShowBeforeTheFirstFrameIsNotUndone) {
    // A text that starts inactive gets its first frame only when Show
    // activates it; that first frame must not hide it again.
    GameObject* obj = GameObject::Create("Late", Canvas());
    obj->AddComponent<engine::Text>();
    auto* late = obj->AddComponent<TFlash_Text>();
    obj->SetActive(false);
    late->Show("+1", 0, false);
    H::Step();
    EXPECT_TRUE(obj->activeSelf());
}

TEST_F(ShellTest, FlashImageFadesInTheLastFifthOfEachSecond) {
    GameObject* obj = GameObject::Create("Timer_Image", Canvas());
    auto* image = obj->AddComponent<engine::Image>();
    auto* flash = obj->AddComponent<TFlash_Image>();
    flash->Show(2.0f);
    H::Step(0.5f); // 1.5 s left: p = 50
    EXPECT_EQ(image->color.a, 1);
    H::Step(0.4f); // 1.1 s left: p = 10
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
    H::Step(1.2f);
    EXPECT_FALSE(obj->activeSelf());
}

TEST_F(ShellTest, FlashColorTextDriftsTowardsItsTarget) {
    TFlash_Color_Text::Seed(7);
    GameObject* obj = GameObject::Create("Title_Text", Canvas());
    auto* text = obj->AddComponent<engine::Text>();
    auto* flash = obj->AddComponent<TFlash_Color_Text>();
    H::Step(0.01f); // a new target at once; the text starts from white
    const engine::Color from = flash->From_Color();
    const engine::Color to = flash->To_Color();
    EXPECT_EQ(from, engine::Color::White());
    EXPECT_NE(std::find(TFlash_Color_Text::Color_ary.begin(), TFlash_Color_Text::Color_ary.end(), to),
              TFlash_Color_Text::Color_ary.end());
    // 0.24 s left of the period: 0.48 of the way from the target back to white.
    EXPECT_NEAR(text->color.r, engine::Color::Lerp(to, from, 0.48f).r, 1e-5);
    H::Step(0.23f);
    EXPECT_NEAR(text->color.r, engine::Color::Lerp(to, from, 0.02f).r, 1e-4);
    H::Step(0.02f); // next period: the old target is the new start
    EXPECT_EQ(flash->From_Color(), to);
}
