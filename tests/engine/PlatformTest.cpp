#include "engine/Platform.h"
#include "engine/Ads.h"
#include "engine/Application.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <optional>

using engine::Ads;
using engine::Platform;
using engine::headless::Headless;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        Ads::Reset();
        Platform::Reset();
    }
    void TearDown() override {
        Ads::Reset();
        Platform::Reset();
    }
};

TEST_F(PlatformTest, RewardedVideoPlaysForItsTimeThenReports) {
    EXPECT_FALSE(Ads::IsRewardedReady()); // not before the service starts
    Ads::Initialize({"banner", "interstitial", "video"});
    Ads::SetPlayTime(1.0f);
    std::optional<Ads::Result> result;
    ASSERT_TRUE(Ads::ShowRewarded([&](Ads::Result r) { result = r; }));
    EXPECT_TRUE(Ads::Showing());
    EXPECT_FALSE(Ads::IsRewardedReady()); // one ad at a time
    Headless::RunFor(0.9);
    EXPECT_FALSE(result);
    Headless::RunFor(0.2);
    EXPECT_EQ(result, Ads::Result::Finished);
    EXPECT_FALSE(Ads::Showing());

    Ads::SetRewardedResult(Ads::Result::Skipped);
    result.reset();
    Ads::ShowRewarded([&](Ads::Result r) { result = r; });
    Headless::RunFor(1.1);
    EXPECT_EQ(result, Ads::Result::Skipped);

    Ads::SetRewardedReady(false);
    EXPECT_FALSE(Ads::ShowRewarded([&](Ads::Result) { FAIL() << "no video was ready"; }));
    Headless::RunFor(1.1);
}

TEST_F(PlatformTest, InterstitialReportsItsEndAndBannerHeightFollowsTheDpi) {
    Ads::Initialize({});
    bool closed = false;
    ASSERT_TRUE(Ads::ShowInterstitial([&] { closed = true; }));
    Headless::RunFor(1.1);
    EXPECT_TRUE(closed);
    Headless::SetScreen(1080, 1920, 480);
    EXPECT_FLOAT_EQ(Ads::BannerHeightPixels(), 156.0f);
}

TEST_F(PlatformTest, AnswersArriveOnTheNextFrame) {
    std::optional<bool> signed_in;
    Platform::SignIn([&](bool ok) { signed_in = ok; });
    EXPECT_FALSE(signed_in); // never inside the call
    Headless::Step();
    EXPECT_EQ(signed_in, false); // no account configured on this desktop
    EXPECT_FALSE(Platform::SignedInAccount());

    Platform::SetGameAccount(engine::GameAccount{"g1", "Ming", "https://example.org/p.png"});
    Platform::SignIn([&](bool ok) { signed_in = ok; });
    Headless::Step();
    EXPECT_EQ(signed_in, true);
    EXPECT_EQ(Platform::SignedInAccount()->user_name, "Ming");

    std::optional<std::optional<std::string>> picked;
    Platform::SetGalleryAnswer("/pictures/me.png");
    Platform::PickImage("Select a PNG image", "image/png", [&](std::optional<std::string> p) { picked = p; });
    Platform::SetGalleryAnswer(std::nullopt); // the answer is the one set when asked
    Headless::Step();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, "/pictures/me.png");

    EXPECT_FALSE(Platform::TelephonyDeviceId());
    EXPECT_EQ(Platform::AndroidId(), "");
    EXPECT_EQ(Platform::UniqueDeviceId(), "");
}
