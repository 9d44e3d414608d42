#pragma once

#include "lobby/TLeaderBoard_CellView.h"

// A leaderboard row: asks for its row the first time it draws it, redraws
// when the row arrives, and opens the detail panel when clicked.
class TLeaderBoard_User_CellView : public TLeaderBoard_CellView {
public:
    static constexpr const char* kTemplate = "Windows/TLeaderBoard_User_CellView";
    static constexpr const char* kIdentifier = "TLeaderBoard_User_CellView";
    static constexpr float Cell_Hieght = 128.0f;
    static inline float CellViewSize = Cell_Hieght;

    static void Build_Template(engine::GameObject& root);

protected:
    void Awake() override;
    void Redraw() override;
    void OnClick() override;

private:
    engine::Subscription FSubscription;
};
