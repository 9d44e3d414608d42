/*
 * Turns a finished ad into one chip claim and one message. Both kinds of ad end in the same result
 * handler, which raises FClaim_Pending and sends the request; the event handler lowers the flag
 * when the answer or a lost connection arrives. The flag blocks a second claim meanwhile and lets
 * answers without a claim pass unnoticed.
 */
#include "chips/TFreeChip_Video.h"

#include "chips/TFreeChip_Window.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "lobby/TTitle_Client.h"
#include "net/TEventArgs.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/THelper.h"
#include "shell/TNoService_Window.h"
#include "shell/TPersistent.h"

TFreeChip_Video& TFreeChip_Video::Instance() {
    return Persistent_Component<TFreeChip_Video>(kObject_Name);
}

void TFreeChip_Video::Awake() {
    FSubscription = TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { OnEventArgs(e); });
}

void TFreeChip_Video::Show_Free_Hints_Ads() {
    if (THelper::Is_Rewarded_Video_Ready()) {
        THelper::Show_Rewarded_Video(&Buy_Free_Hints_HandleShowResult);
        return;
    }
    // An interstitial counts as a finished video when it closes.
    if (THelper::Is_Interstitial_Ready()) {
        THelper::Show_Interstitial([] { Buy_Free_Hints_HandleShowResult(engine::Ads::Result::Finished); });
        return;
    }
    engine::Debug::Log("Free chips: no video available");
}

void TFreeChip_Video::Buy_Free_Hints_HandleShowResult(engine::Ads::Result result) {
    if (result != engine::Ads::Result::Finished)
        return;
    TFreeChip_Video& video = Instance();
    if (video.FClaim_Pending || !TClient::Instance().IsConnected())
        return; // a claim sent while disconnected would never be answered
    // Raised before the request goes out, so the answer finds the claim pending however soon it is
    // delivered.
    video.FClaim_Pending = true;
    TTitle_Client::Instance().Req_Free_Chip(1);
}

bool TFreeChip_Video::Claim_Pending() {
    // There may be no component yet, which counts as no claim pending.
    auto* video = Find_Persistent_Component<TFreeChip_Video>(kObject_Name);
    return video && video->FClaim_Pending;
}

void TFreeChip_Video::OnEventArgs(const TEventArgs& e) {
    if (!FClaim_Pending)
        return;
    if (e.ID == TEventArgs::IDs::Ret_Discounted) {
        // The claim is dropped without a message, and the next finished video may claim again.
        FClaim_Pending = false;
        return;
    }
    if (e.ID != TEventArgs::IDs::Ret_Free_Chip)
        return;
    FClaim_Pending = false;
    const TUser* owner = TUsers::Instance().Owner();
    const int total = owner ? owner->Chip : 0;
    const int before = TTitle_Client::Instance().Old_Chip;
    // Old_Chip is the count to compare with: 1000 there and 1500 now passes 500 on to the window
    // below.
    if (total <= before) {
        TNoService_Window::Instance()->Show(kUsed_Up_Message, "關閉", nullptr, "", nullptr);
        return;
    }
    TFreeChip_Window::Find_Or_Build()->Show(
        "恭喜您，得到" + THelper::Print_KM_Number(total - before) + "遊戲點數!!!", "OK", nullptr);
}
