#pragma once

#include "engine/ListView.h"
#include "engine/Math.h"
#include "engine/Subscription.h"
#include "lobby/TLeaderBoard_Datas.h"

#include <vector>

class TBusy_Image;
class TProFile_Image;
namespace engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace engine

// What the two leaderboard cells share: the background that follows the
// selection, the busy mark while a row is on its way, the fade from black
// over 0.25 s after a new row is bound, and the texts of a filled row.
class TLeaderBoard_CellView : public engine::ListCell {
public:
    struct Names {
        static constexpr const char* Data_Group = "Data_Group";
        static constexpr const char* Busy_Image = "Busy_Image";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* Rank_Text = "Rank_Text";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Score_Text = "Score_Text";
        static constexpr const char* Update_DateTime_Text = "Update_DateTime_Text";
        static constexpr const char* ID_Text = "ID_Text";
    };
    static constexpr float kFade_Time = 0.25f;

    float FFader_Time = 0;
    engine::Image* FSelf_Image = nullptr;
    engine::Button* FSelf_Button = nullptr;
    engine::Color FDefault_Color;
    std::vector<engine::Text*> FText_ary;
    std::vector<engine::Color> FText_Color_ary;
    std::vector<engine::Image*> FImage_ary;
    std::vector<engine::Color> FImage_Color_ary;
    engine::GameObject* Data_Group = nullptr;
    TBusy_Image* Busy_Image = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* Rank_Text = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Score_Text = nullptr;
    engine::Text* Update_DateTime_Text = nullptr;
    engine::Text* ID_Text = nullptr;

    // Binds the item and redraws with a fade.
    void SetData(TLeaderBoard_Datas::Row data);
    void RefreshCellView() override;
    bool Is_Selected() const { return TLeaderBoard_CellView::Selected(Selection_Key()); }
    const TLeaderBoard_Datas::Row& Data() const { return FData; }

protected:
    // A cell's template: background, data group with the picture and the
    // texts that both cells have, and the busy mark.
    static engine::GameObject* Build_Cell(engine::GameObject& root, const char* background, float height);
    void Awake() override;
    void Update() override;
    virtual void Redraw() = 0;
    virtual void OnClick() = 0;
    // What stands for this cell's item in the page's selection.
    virtual const void* Selection_Key() const { return FData.get(); }
    static bool Selected(const void* key);

    // Busy mark and data group for a row still to come (or none).
    void Show_Waiting(bool busy);
    // The texts and picture of a filled row, the data group shown.
    void Show_Row(const TLeaderBoard_Data& row);
    void Update_Background(bool has_user);
    void Start_Fade();

    TLeaderBoard_Datas::Row FData;

private:
    void Apply_Fade();
};
