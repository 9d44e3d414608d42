#pragma once

#include "shell/TReminder_Button.h"

// The lobby's "more games" reminder: drops in at most once a day; a click
// opens the maker's page of other games.
class TMoreGame_Button : public TWindow<TMoreGame_Button, TReminder_Button> {
public:
    static constexpr const char* kLookup_Name = "TMoreGame_Button";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TMoreGame_Button";
    // The config file's key for the page, and the page when it names none.
    static constexpr const char* kUrl_Setting = "more_games_url";
    static constexpr const char* kDefault_Url = "https://play.google.com/store/apps/developer?id=Tessaro";

    TMoreGame_Button();
    static TMoreGame_Button* Build(engine::GameObject& canvas);

    engine::AudioClipPtr Click_AudioClip;

    // Nothing while it shows or before the stored MoreGame_Time; else it drops in.
    void Show();
    void OnClick();

protected:
    void Awake() override;
};
