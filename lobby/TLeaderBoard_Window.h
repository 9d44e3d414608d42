#pragma once

#include "engine/BackKeyHandler.h"
#include "shell/TWindow.h"

#include <functional>

class TLeaderBoard_User_Page;
class TProFile_Image;
struct TLeaderBoard_Data;
namespace engine {
class Image;
}

// The leaderboard: a scrolling list of every ranked player with the
// player's own row on top, and a detail panel for the row clicked.
class TLeaderBoard_Window : public TWindow<TLeaderBoard_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "TLeaderBoard_Window";
    // The template's folder is named in the singular, unlike the others'.
    static constexpr const char* kTemplate = "Window/TLeaderBoard_Window";
    // The name a window made from the template is given.
    static constexpr const char* kClass_Name = "LeaderBoard_Window";
    static constexpr float kFade_Time = 0.25f;

    struct Names : TWindow_Base::Names {
        static constexpr const char* Close_Button = "Close_Button";
        static constexpr const char* LeaderBoard_User_Image = "LeaderBoard_User_Image";
        static constexpr const char* Close_LeaderBoard_User_Image_Button =
            "Close_LeaderBoard_User_Image_Button";
        static constexpr const char* LeaderBoard_User_Group = "LeaderBoard_User_Group";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* Rank_Text = "Rank_Text";
        static constexpr const char* Id_Text = "Id_Text";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Score_Text = "Score_Text";
        static constexpr const char* Update_DateTime_Text = "Update_DateTime_Text";
    };

    static void Build_Template(engine::GameObject& root);
    // The window and its two cell templates.
    static void Register_Templates();

    engine::Button* Close_Button = nullptr;
    TLeaderBoard_User_Page* FLeaderBoard_User_Page = nullptr;
    engine::Image* LeaderBoard_User_Image = nullptr;
    engine::Button* Close_LeaderBoard_User_Image_Button = nullptr;
    engine::GameObject* LeaderBoard_User_Group = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* Rank_Text = nullptr;
    engine::Text* Id_Text = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Score_Text = nullptr;
    engine::Text* Update_DateTime_Text = nullptr;
    float FAction_Time0 = 0;
    float FAction_Time1 = 0;
    engine::AudioClipPtr Show_AudioClip;
    engine::AudioClipPtr Click_AudioClip;

    // Opens over the canvas below the banner band with the list and no
    // detail; `cancel` runs when it is closed.
    void Show(std::function<void()> cancel);
    // The detail panel of a filled row (nothing for a row still to come).
    void Show_LeaderBorad_User_Image(const TLeaderBoard_Data& row);
    void OnClose();

protected:
    void Awake() override;
    void Update() override;

private:
    std::function<void()> FCancel_callback;
};
