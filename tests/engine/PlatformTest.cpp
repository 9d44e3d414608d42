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
        // Set back by hand because Platform::Reset keeps this choice, which would otherwise carry
        // over into the next test.
        Platform::SetPicksWaitForPlayer(false);
        Platform::Reset();
    }
};

TEST_F(PlatformTest, RewardedVideoPlaysForItsTimeThenReports) {
    EXPECT_FALSE(Ads::IsRewardedReady()); // not before the service starts
    Ads::Initialize({"banner", "interstitial", "video"});
    Ads::SetPlayTime(1.0f);
    // Empty until the callback runs, which tells no report yet apart from any of the results.
    std::optional<Ads::Result> result;
    ASSERT_TRUE(Ads::ShowRewarded([&](Ads::Result r) { result = r; }));
    EXPECT_TRUE(Ads::Showing());
    EXPECT_FALSE(Ads::IsRewardedReady()); // one ad at a time
    // The two runs stand on either side of the 1 s play time: 0.9 s is too early, and 0.9 + 0.2 =
    // 1.1 s is past it.
    Headless::RunFor(0.9);
    EXPECT_FALSE(result);
    Headless::RunFor(0.2);
    EXPECT_EQ(result, Ads::Result::Finished);
    EXPECT_FALSE(Ads::Showing());

    Ads::SetRewardedResult(Ads::Result::Skipped);
    // Without this, the result of the first video would still be there and could hide a missing
    // report.
    result.reset();
    Ads::ShowRewarded([&](Ads::Result r) { result = r; });
    Headless::RunFor(1.1);
    EXPECT_EQ(result, Ads::Result::Skipped);

    Ads::SetRewardedReady(false);
    EXPECT_FALSE(Ads::ShowRewarded([&](Ads::Result) { FAIL() << "no video was ready"; }));
    // Gives a wrongly started video time to end; its callback would then fail the test.
    Headless::RunFor(1.1);
}

TEST_F(PlatformTest, InterstitialReportsItsEndAndBannerHeightFollowsTheDpi) {
    Ads::Initialize({});
    bool closed = false;
    ASSERT_TRUE(Ads::ShowInterstitial([&] { closed = true; }));
    // No play time is set here, so the one in force after a reset has to fit within 1.1 s.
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

    // The outer optional says whether an answer came, the inner one whether it holds a path or is
    // a cancelled pick.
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

// What a pick answers with a preset path or none, on a backend whose picks
// wait for the player or not.
struct PickCase {
    // Also becomes part of the test's name, where GoogleTest accepts letters and digits but no
    // spaces, and must differ from case to case.
    const char* name;
    std::optional<std::string> preset;
    bool picks_wait;
    bool answered; // within the frames that follow
    // Compared only when answered is true; for a pick that keeps waiting it means nothing.
    std::optional<std::string> answer;
};

class PickImage : public PlatformTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickImage, AnswersOnTheNextFrameOrWaitsForThePlayer) {
    const PickCase& c = GetParam();
    // The mode and the preset must both be in place before the pick, which takes the answer set at
    // that moment.
    Platform::SetPicksWaitForPlayer(c.picks_wait);
    Platform::SetGalleryAnswer(c.preset);
    std::optional<std::optional<std::string>> picked;
    Platform::PickImage("Select a picture", "image/*", [&](std::optional<std::string> p) { picked = p; });
    EXPECT_FALSE(picked) << "never inside the call";
    // One frame is enough for an answer. The others show that a waiting pick goes on waiting.
    Headless::Frames(3);
    EXPECT_EQ(picked.has_value(), c.answered);
    EXPECT_EQ(Platform::PickWaiting(), !c.answered);
    if (c.answered) {
        EXPECT_EQ(*picked, c.answer);
    }
}

// A preset path is given in both modes. Without one the mode decides: cancelled on the next frame,
// or left open for the player.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickImage,
    ::testing::Values(PickCase{"PresetWithoutWaiting", "/pictures/me.png", false, true, "/pictures/me.png"},
                      PickCase{"PresetWinsOverWaiting", "/pictures/me.png", true, true, "/pictures/me.png"},
                      PickCase{"NothingToAnswerCancels", std::nullopt, false, true, std::nullopt},
                      PickCase{"NothingPresetWaits", std::nullopt, true, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, AWaitingPickTakesThePlayersAnswerOnTheNextFrame) {
    Platform::SetPicksWaitForPlayer(true);
    Platform::Reset(); // the backend's choice outlives a reset
    // The false return is how a caller learns that nobody took the path.
    EXPECT_FALSE(Platform::AnswerPick("/pictures/early.png")) << "no pick waits yet";

    std::optional<std::optional<std::string>> first, second;
    Platform::PickImage("Select a picture", "image/*", [&](std::optional<std::string> p) { first = p; });
    Headless::Frames(2);
    ASSERT_TRUE(Platform::PickWaiting()) << "an answer given before the pick is not kept for it";
    // Only one pick can be open, so this one takes the place of the first, whose callback still
    // gets its cancellation on the next frame.
    Platform::PickImage("Select a picture", "image/*", [&](std::optional<std::string> p) { second = p; });
    EXPECT_FALSE(first) << "never inside the call";
    Headless::Step();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, std::nullopt) << "the replaced pick is cancelled";
    EXPECT_FALSE(second);

    ASSERT_TRUE(Platform::AnswerPick("/pictures/me.png"));
    EXPECT_FALSE(second) << "the answer comes on the main thread's next frame";
    // The pick closes as soon as it is answered, one frame before its callback runs, so a second
    // answer in between is refused.
    EXPECT_FALSE(Platform::PickWaiting());
    EXPECT_FALSE(Platform::AnswerPick("/pictures/again.png")) << "one answer per pick";
    Headless::Step();
    // The first path arrived, so the refused one did not overwrite it.
    EXPECT_EQ(second, std::optional<std::string>("/pictures/me.png"));

    // A backend that goes away cancels the pick nobody can answer any more.
    std::optional<std::optional<std::string>> third;
    Platform::PickImage("Select a picture", "image/*", [&](std::optional<std::string> p) { third = p; });
    Platform::SetPicksWaitForPlayer(false);
    // Closed at once, while the callback with the empty answer follows in the next frame, as it
    // does for other answers.
    EXPECT_FALSE(Platform::PickWaiting());
    Headless::Step();
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, std::nullopt);
}
