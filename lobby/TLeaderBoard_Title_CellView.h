#pragma once

#include "lobby/TLeaderBoard_CellView.h"

// The leaderboard's header: the player's own row under "你的成績排名:", or,
// for a player the board has no place for, the player under "尚未上榜".
class TLeaderBoard_Title_CellView : public TLeaderBoard_CellView {
public:
    static constexpr const char* kTemplate = "Windows/TLeaderBoard_Title_CellView";
    static constexpr const char* kIdentifier = "TLeaderBoard_Title_CellView";
    static constexpr float Cell_Hieght = 288.0f;
    static inline float CellViewSize = Cell_Hieght;
    static constexpr const char* Your_Lebel_Text_Name = "Your_Lebel_Text";
    static constexpr const char* Unranked_Text_Name = "Unranked_Text";
    static constexpr const char* kUnranked = "尚未上榜";

    static void Build_Template(engine::GameObject& root);

    engine::Text* Your_Lebel_Text = nullptr;
    engine::Text* Unranked_Text = nullptr;

protected:
    void Awake() override;
    void Redraw() override;
    void OnClick() override;
    const void* Selection_Key() const override;

private:
    // The signed-in player without a place: picture, nickname and id, no rank.
    void Show_Unranked();
};
