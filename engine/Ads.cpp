/*
 * Simulates an ad service on one shared state record: the setters fill it, a Show call arms a
 * countdown, and Update runs that down and then calls back. Interstitials and rewarded ads share
 * the countdown, so while one plays neither kind reports ready. The sign of playing_left is the
 * phase: below zero is idle, zero or more is playing.
 */
#include "engine/Ads.h"

#include "engine/Debug.h"
#include "engine/Loop.h"
#include "engine/Screen.h"
#include "engine/Time.h"

#include <optional>
#include <utility>

namespace engine {

namespace {

struct State {
    bool initialized = false;
    Ads::Ids ids;
    std::optional<bool> consent;
    bool banner = false;
    bool interstitial_ready = true;
    bool rewarded_ready = true;
    float play_time = 1.0f;
    Ads::Result rewarded_result = Ads::Result::Finished;
    float playing_left = -1.0f;
    std::function<void()> on_end;
};

State& S() {
    static State s;
    return s;
}

bool StartPlaying(std::function<void()> on_end) {
    // The first ad hooks the stand-in into the frame loop.
    static const int poller = Loop::AddPoller([] { Ads::Update(Time::deltaTime()); });
    (void)poller;
    if (S().playing_left >= 0.0f)
        return false; // one ad at a time
    S().playing_left = S().play_time;
    S().on_end = std::move(on_end);
    return true;
}

} // namespace

void Ads::Initialize(const Ids& ids) {
    S().ids = ids;
    S().initialized = true;
    Debug::Log("Ads: started");
}

bool Ads::Initialized() {
    return S().initialized;
}
const Ads::Ids& Ads::UnitIds() {
    return S().ids;
}

bool Ads::HasConsentDecision() {
    return S().consent.has_value();
}
bool Ads::Consent() {
    return S().consent.value_or(false);
}
void Ads::SetConsent(bool granted) {
    S().consent = granted;
}

void Ads::ShowBanner() {
    S().banner = true;
}
void Ads::HideBanner() {
    S().banner = false;
}
bool Ads::BannerShown() {
    return S().banner;
}
float Ads::BannerHeightPixels() {
    // At 160 dpi this gives 52 pixels, at 320 dpi 104.
    return 52.0f * Screen::dpi() / 160.0f;
}

void Ads::SetInterstitialReady(bool ready) {
    S().interstitial_ready = ready;
}
void Ads::SetRewardedReady(bool ready) {
    S().rewarded_ready = ready;
}
void Ads::SetPlayTime(float seconds) {
    S().play_time = seconds;
}
void Ads::SetRewardedResult(Result result) {
    S().rewarded_result = result;
}

bool Ads::IsInterstitialReady() {
    return S().initialized && S().interstitial_ready && !Showing();
}
bool Ads::IsRewardedReady() {
    return S().initialized && S().rewarded_ready && !Showing();
}

bool Ads::ShowInterstitial(std::function<void()> closed) {
    if (!IsInterstitialReady())
        return false;
    return StartPlaying([closed = std::move(closed)] {
        if (closed)
            closed();
    });
}

bool Ads::ShowRewarded(std::function<void(Result)> done) {
    if (!IsRewardedReady())
        return false;
    return StartPlaying([done = std::move(done)] {
        // The result is read when the ad ends, so a SetRewardedResult call made during play still
        // counts.
        if (done)
            done(S().rewarded_result);
    });
}

bool Ads::Showing() {
    return S().playing_left >= 0.0f;
}

void Ads::Update(float delta_seconds) {
    if (S().playing_left < 0.0f)
        return;
    S().playing_left -= delta_seconds;
    if (S().playing_left > 0.0f)
        return;
    // The idle state is restored and the callback moved out before it runs, so the callback may
    // start the next ad at once without its on_end being overwritten.
    S().playing_left = -1.0f;
    auto on_end = std::exchange(S().on_end, {});
    if (on_end)
        on_end();
}

// Drops a playing ad without running its callback. The poller guard in StartPlaying is not part of
// State, so no second poller is added afterwards.
void Ads::Reset() {
    S() = State{};
}

} // namespace engine
