#pragma once

#include <functional>
#include <string>

namespace engine {

// The advertisement service by role: a top banner, interstitials and rewarded
// videos. This build is the desktop stand-in: whether an ad is ready is a
// setting, and a shown ad "plays" for a set time of frames (Update) and then
// reports its end. The banner's height follows the phone's rule of 52
// density-independent pixels.
class Ads {
public:
    enum class Result { Finished, Skipped, Failed };

    struct Ids {
        std::string banner;
        std::string interstitial;
        std::string rewarded_video;
    };

    static void Initialize(const Ids& ids);
    static bool Initialized();
    static const Ids& UnitIds();

    // Consent for personalised ads: none recorded yet, or the recorded answer.
    static bool HasConsentDecision();
    static bool Consent();
    static void SetConsent(bool granted);

    // Banner.
    static void ShowBanner();
    static void HideBanner();
    static bool BannerShown();
    // The banner's height in screen pixels: 52 × dpi / 160.
    static float BannerHeightPixels();

    // Stand-in settings: what is ready, how long an ad plays, what a video
    // reports at its end.
    static void SetInterstitialReady(bool ready);
    static void SetRewardedReady(bool ready);
    static void SetPlayTime(float seconds);
    static void SetRewardedResult(Result result);

    static bool IsInterstitialReady();
    static bool IsRewardedReady();
    // Shows one when ready (false, and no callback, when not); the callback
    // runs when the ad ends, from Update.
    static bool ShowInterstitial(std::function<void()> closed);
    static bool ShowRewarded(std::function<void(Result)> done);
    // An ad is playing.
    static bool Showing();

    // Advances a playing ad; the frame loop calls it once per frame.
    static void Update(float delta_seconds);
    static void Reset();
};

} // namespace engine
