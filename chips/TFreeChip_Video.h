#pragma once

#include "engine/Ads.h"
#include "engine/Component.h"
#include "engine/Subscription.h"

class TEventArgs;

// Free chips for a watched video: a rewarded video when one is ready, else
// an interstitial; a video seen to its end claims the chips at once with
// Req_Free_Chip. The congratulation (TFreeChip_Window) shows only when the
// server's answer raises the chips; an answer that does not (today's free
// chips are used up) shows a notice instead. One claim at a time. It lives
// on an object of its own, outside the scenes.
class TFreeChip_Video : public engine::Component {
public:
    static constexpr const char* kObject_Name = "TFreeChip_Video";
    static constexpr const char* kUsed_Up_Message = "今日的免費點數已領完，請明天再來。";

    // Starts a video; nothing happens when no ad is available.
    static void Show_Free_Hints_Ads();
    // The end of a video: only a finished one claims.
    static void Buy_Free_Hints_HandleShowResult(engine::Ads::Result result);
    // A claim was sent and its answer has not come.
    static bool Claim_Pending();

protected:
    void Awake() override;

private:
    static TFreeChip_Video& Instance();
    void OnEventArgs(const TEventArgs& e);

    bool FClaim_Pending = false;
    engine::Subscription FSubscription;
};
