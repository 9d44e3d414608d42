#pragma once

#include "shell/TReminder_Button.h"

// The lobby's "rate this game" reminder: drops in whenever the lobby opens,
// unless the player turned it off (Rate_Time -1) or asked for later.
class TRate_Button : public TWindow<TRate_Button, TReminder_Button> {
public:
    static constexpr const char* kLookup_Name = "TRate_Button";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TRate_Button";
    static constexpr const char* kUrl_Setting = "rate_url";
    static constexpr const char* kDefault_Url = "https://play.google.com/store/apps/details?id=tessaro";

    TRate_Button();
    static TRate_Button* Build(engine::GameObject& canvas);

    void Show();
    void OnClick();

protected:
    void Awake() override;
};
