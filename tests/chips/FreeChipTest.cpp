// Free chips for a video: the ads stand-in plays it, the real development
// server grants (or, at its daily limit, refuses) the chips.

#include "chips/TFlying_Coin.h"
#include "chips/TFreeChip_Video.h"
#include "chips/TFreeChip_Window.h"

#include "SignedInFixture.h"
#include "support/LogCapture.h"

#include "engine/Ads.h"
#include "engine/AudioListener.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "lobby/TTitle_Client.h"
#include "shell/THelper.h"
#include "shell/TNoService_Window.h"
#include "shell/TShell_Templates.h"

#include <cmath>

namespace {

using server::test::SignedInFixture;

class FreeChipTest : public SignedInFixture {
protected:
    // One grant uses up the day, so the second video in the limit test is already refused.
    void Configure() override { settings.free_chip_daily_limit = 1; }
    void SetUp() override {
        SignedInFixture::SetUp();
        TTitle_Client::Instance();
        engine::Ads::Reset();
        THelper::Initialize_ADS({"banner", "interstitial", "rewardedVideo"});
        // This has to stay below the 1.0 that the skipped-video test runs on before it concludes
        // that no claim came.
        engine::Ads::SetPlayTime(0.5f);
        THelper::Reset_Sound_State();
        sounds = &engine::HeadlessAudioDevice::Install();
        TShell_Templates::Register();
        // The body runs when LoadScene builds the scene, so the registration must come first.
        engine::SceneManager::Register("FreeChipTest", [](engine::GameObject& canvas) {
            canvas.AddComponent<engine::AudioListener>();
            TFreeChip_Window::Build(canvas);
            TFreeChip_Window::Off();
        });
        engine::SceneManager::LoadScene("FreeChipTest");
        Headless::Step();
    }
    void TearDown() override {
        // The ads settings are static and outlive the fixture; a Skipped result left behind would
        // reach the next test.
        engine::Ads::Reset();
        SignedInFixture::TearDown();
    }
    // Counts requests sent, granted or refused: the limit test expects 2 claims for a single
    // grant.
    std::size_t Claims() const { return log.Count("Req:TReq_Free_Chip"); }

    engine::HeadlessAudioDevice* sounds = nullptr;
    test_support::LogCapture log;
};

TEST_F(FreeChipTest, AFinishedVideoClaimsOnceAndTheCongratulationShowsTheGrantWithItsCoins) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // A fixed seed repeats the same coin flights on every run, which keeps the count of landed
    // coins below stable.
    engine::Random::Seed(3);
    engine::Ads::SetRewardedReady(true);
    // Read after the sign-in, because the expected total is this value plus 2000, which the window
    // shows as 2K.
    const int before = Owner().Chip;
    TFreeChip_Video::Show_Free_Hints_Ads();
    ASSERT_TRUE(Frames_Until([] { return TFreeChip_Window::Is_Active(); }));
    EXPECT_EQ(Claims(), 1u);
    EXPECT_EQ(Owner().Chip, before + 2000) << "the server holds the new total";
    TFreeChip_Window* w = TFreeChip_Window::Instance();
    Headless::Step();
    EXPECT_EQ(w->Message_Text->text, "恭喜您，得到2K遊戲點數!!!");
    EXPECT_EQ(w->OK_Button_Text->text, "OK");

    // A hundred coins fly from the picture's centre to 0.2 .. 0.45 of its width.
    engine::GameObject* from = w->SexGirl_Image->gameObject();
    Headless::RunFor(0.75); // the first coins land after half a second and stay a little
    ASSERT_EQ(from->childCount(), static_cast<std::size_t>(TFreeChip_Window::kCoins));
    const float width = w->SexGirl_Image->rectTransform()->size().x;
    int landed = 0;
    for (std::size_t i = 0; i < from->childCount(); ++i) {
        const engine::Vec2 p = from->GetChild(i)->rectTransform()->anchoredPosition;
        // The anchored position is the offset from where the flight began, so its length is the
        // distance flown.
        const float d = std::hypot(p.x, p.y);
        ASSERT_LE(d, 0.45f * width + 0.5f);
        // The comparison adds 1 or 0. With a width of 400, a coin counts from 79.5 on and must not
        // pass 180.5.
        landed += d >= 0.2f * width - 0.5f;
    }
    EXPECT_GT(landed, 50) << "most are out at their distance already (an ease-out flight)";
    // About 1.6 after the first step the coins have landed and sounded; a further 0.2 removes the
    // last of them.
    Headless::RunFor(0.85);
    ASSERT_FALSE(sounds->Plays().empty());
    EXPECT_EQ(sounds->Plays().back().clip, "Coin");
    Headless::RunFor(0.2);
    EXPECT_EQ(from->childCount(), 0u) << "the coins go after landing";

    // A double tap closes once and claims nothing more.
    ASSERT_TRUE(Headless::Click("OK_Button"));
    Headless::Step();
    // The first tap disables the button at once while the window is still closing, which is what
    // stops the second tap.
    EXPECT_FALSE(w->OK_Button->interactable);
    Headless::Click("OK_Button");
    Headless::RunFor(0.5);
    EXPECT_FALSE(TFreeChip_Window::Is_Active());
    EXPECT_EQ(Claims(), 1u);
}

TEST_F(FreeChipTest, AtTheDailyLimitANoticeSaysSoInsteadOfACongratulation) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    engine::Ads::SetRewardedReady(true);
    TFreeChip_Video::Show_Free_Hints_Ads();
    ASSERT_TRUE(Frames_Until([] { return TFreeChip_Window::Is_Active(); }));
    // Closed by hand, so that an active window at the end could only be a second congratulation.
    TFreeChip_Window::Off();

    // Taken after the first grant, so equality later shows that the refused claim added nothing.
    const int held = Owner().Chip;
    TFreeChip_Video::Show_Free_Hints_Ads();
    ASSERT_TRUE(Frames_Until([] { return TNoService_Window::Is_Active(); }));
    Headless::Step();
    EXPECT_EQ(TNoService_Window::Instance()->Message_Text->text, TFreeChip_Video::kUsed_Up_Message);
    EXPECT_FALSE(TFreeChip_Window::Is_Active());
    EXPECT_EQ(Owner().Chip, held);
    EXPECT_EQ(Claims(), 2u);
}

TEST_F(FreeChipTest, ASkippedVideoClaimsNothingAndAnInterstitialCountsAsWatched) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    engine::Ads::SetRewardedReady(true);
    engine::Ads::SetRewardedResult(engine::Ads::Result::Skipped);
    TFreeChip_Video::Show_Free_Hints_Ads();
    Headless::RunFor(1.0);
    EXPECT_EQ(Claims(), 0u);

    // With both kinds of ad unready no video starts; the rewarded one stays unready below, leaving
    // the interstitial as the one to play.
    engine::Ads::SetRewardedReady(false);
    engine::Ads::SetInterstitialReady(false);
    TFreeChip_Video::Show_Free_Hints_Ads(); // nothing at all is ready
    EXPECT_TRUE(log.Contains("Free chips: no video available"));
    engine::Ads::SetInterstitialReady(true);
    TFreeChip_Video::Show_Free_Hints_Ads();
    ASSERT_TRUE(Frames_Until([] { return TFreeChip_Window::Is_Active(); }));
    // One claim in total: neither the skipped video nor the attempt without an ad added to it.
    EXPECT_EQ(Claims(), 1u);
}

TEST(TFlying_Coin, FliesBetweenHalfAndAllOfItsTimeAndGoes) {
    engine::headless::Headless::Reset();
    engine::Random::Seed(11);
    engine::GameObject* parent = engine::SceneManager::Active().Canvas();
    for (int i = 0; i < 20; ++i) {
        auto* coin = static_cast<TFlying_Coin*>(TFlying_Coin::Make(*parent));
        // The last argument is the longest flight; each coin draws its own time from half of it up
        // to all of it.
        coin->Fly({0, 0}, {100, 0}, 1.0f);
        EXPECT_GE(coin->Flight_Seconds(), 0.5f);
        EXPECT_LE(coin->Flight_Seconds(), 1.0f);
    }
    // Equal to the longest possible flight, so even the slowest coin has reached x = 100.
    engine::headless::Headless::RunFor(1.0);
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        EXPECT_NEAR(parent->GetChild(i)->rectTransform()->anchoredPosition.x, 100, 0.5f);
    // Landed coins linger before they remove themselves; 1.4 in all covers the slowest flight and
    // that pause.
    engine::headless::Headless::RunFor(0.4);
    EXPECT_EQ(parent->childCount(), 0u);
    engine::headless::Headless::Reset();
}

} // namespace
