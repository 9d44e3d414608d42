/*
 * Builds and runs the leaderboard window: a framed list, and a panel with the details of one
 * player. Register_Templates makes the window and its cells available as prefabs, and Awake finds
 * the children by the names Build_Template gave them and connects the buttons. Show stores the
 * close action and opens the list without details; a clicked row fills the panel, whose dark
 * backdrop Update fades in. The close button and the back key both end in OnClose, which hides the
 * window and runs the action.
 */
#include "lobby/TLeaderBoard_Window.h"

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TLeaderBoard_Title_CellView.h"
#include "lobby/TLeaderBoard_User_CellView.h"
#include "lobby/TLeaderBoard_User_Page.h"
#include "lobby/TTitle_Manger.h"
#include "profile/TProFile_Image.h"
#include "session/TUser.h"
#include "shell/UiKit.h"

#include <algorithm>

using engine::GameObject;

void TLeaderBoard_Window::Register_Templates() {
    Register_Template();
    // The page loads both cell prefabs by these names in its Awake, so they have to be registered
    // before a window is made.
    engine::Resources::RegisterPrefab(TLeaderBoard_User_CellView::kTemplate,
                                      &TLeaderBoard_User_CellView::Build_Template);
    engine::Resources::RegisterPrefab(TLeaderBoard_Title_CellView::kTemplate,
                                      &TLeaderBoard_Title_CellView::Build_Template);
}

void TLeaderBoard_Window::Build_Template(GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.6f});
    GameObject& frame = *UiKit::Picture(root, Names::Border_Object, {0, -10}, {1200, 660},
                                        "UI/LeaderBoard/Window", UiKit::kFrame_Stand_In)
                             ->gameObject();
    UiKit::Label(frame, "Title_Text", {0, 290}, {400, 56}, 38, UiKit::kInk, engine::TextAnchor::MiddleCenter,
                 "排行榜");
    TLeaderBoard_User_Page::Build(frame);
    UiKit::Picture(frame, Names::Close_Button, {560, 290}, {84, 84}, "UI/Button_Close",
                   {0.8f, 0.25f, 0.22f, 1})
        ->gameObject()
        ->AddComponent<engine::Button>();

    // The detail panel darkens the list and shows one player.
    auto* detail = UiKit::Picture(root, Names::LeaderBoard_User_Image, {0, 0}, {0, 0},
                                  "UI/LeaderBoard/Detail", {0, 0, 0, 0});
    // The picture is created with no size and fully transparent; it is stretched here, and its
    // alpha is driven later by the fade.
    UiKit::Stretch(*detail->gameObject());
    GameObject& group = *UiKit::Picture(*detail->gameObject(), Names::LeaderBoard_User_Group, {0, 0},
                                        {640, 420}, "UI/LeaderBoard/DetailCard", UiKit::kFrame_Stand_In)
                             ->gameObject();
    TProFile_Image::Add(group, Names::ProFile_Image, {-180, 40}, 150);
    UiKit::Label(group, Names::Rank_Text, {100, 120}, {300, 50}, 36, UiKit::kInk);
    engine::Text* nick = UiKit::Label(group, Names::NickName_Text, {100, 60}, {320, 44}, 30, UiKit::kInk);
    // Nicknames are players' text, so any markup in them is shown as typed instead of being
    // interpreted.
    nick->richText = false;
    UiKit::Label(group, Names::Id_Text, {100, 10}, {320, 36}, 24, UiKit::kInk);
    UiKit::Label(group, Names::Score_Text, {100, -40}, {320, 44}, 32, UiKit::kInk);
    UiKit::Label(group, Names::Update_DateTime_Text, {100, -90}, {320, 32}, 22, UiKit::kInk);
    UiKit::Push_Button(group, Names::Close_LeaderBoard_User_Image_Button, {0, -160}, {220, 64}, UiKit::kGray,
                       "Close_LeaderBoard_User_Image_Button_Text", "關閉", 26);
    // Awake looks the children up by name, so the component is added after they have been made.
    root.AddComponent<TLeaderBoard_Window>();
}

void TLeaderBoard_Window::Awake() {
    TWindow::Awake();
    Close_Button = Child_Component<engine::Button>(Names::Close_Button);
    FLeaderBoard_User_Page = Child_Component<TLeaderBoard_User_Page>(TLeaderBoard_User_Page::kObject_Name);
    LeaderBoard_User_Image = Child_Component<engine::Image>(Names::LeaderBoard_User_Image);
    Close_LeaderBoard_User_Image_Button =
        Child_Component<engine::Button>(Names::Close_LeaderBoard_User_Image_Button);
    LeaderBoard_User_Group = Child(Names::LeaderBoard_User_Group);
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    Rank_Text = Child_Component<engine::Text>(Names::Rank_Text);
    Id_Text = Child_Component<engine::Text>(Names::Id_Text);
    NickName_Text = Child_Component<engine::Text>(Names::NickName_Text);
    Score_Text = Child_Component<engine::Text>(Names::Score_Text);
    Update_DateTime_Text = Child_Component<engine::Text>(Names::Update_DateTime_Text);
    Show_AudioClip = engine::Resources::LoadAudioClip("Sound/HuTaiShow");
    Click_AudioClip = engine::Resources::LoadAudioClip("Sound/Click");
    // The button listeners hold the window weakly, so a click that comes after it is destroyed
    // does nothing.
    engine::Weak<TLeaderBoard_Window> self(this);
    Close_Button->onClick.AddListener([self] {
        if (auto* w = self.get())
            w->OnClose();
    });
    // This closes the details alone: the list, its selection and the stored close action stay as
    // they are.
    Close_LeaderBoard_User_Image_Button->onClick.AddListener([self] {
        if (auto* w = self.get())
            w->LeaderBoard_User_Image->gameObject()->SetActive(false);
    });
}

void TLeaderBoard_Window::Show(std::function<void()> cancel) {
    // Replaces the action of an earlier Show. An empty function is accepted, because OnClose tests
    // it before the call.
    FCancel_callback = std::move(cancel);
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    Play_Show_Sound(Show_AudioClip);
    FLeaderBoard_User_Page->Show();
    // OnClose does not switch the panel off itself, so details left open last time are hidden
    // here.
    LeaderBoard_User_Image->gameObject()->SetActive(false);
}

void TLeaderBoard_Window::Show_LeaderBorad_User_Image(const TLeaderBoard_Data& row) {
    // A row still to come has no score or player to show, so the panel is left as it was.
    if (row.Flag <= TLeaderBoard_Data::Not_Requested)
        return;
    LeaderBoard_User_Image->gameObject()->SetActive(true);
    LeaderBoard_User_Image->color = {0, 0, 0, 0};
    // FAction_Time0 is the full length of the fade and FAction_Time1 the time left, both 0.25 s at
    // the start. A further call starts the fade again from transparent.
    FAction_Time0 = FAction_Time1 = kFade_Time;
    Rank_Text->text = THelper::Print_Rank(row.Idx, false);
    Score_Text->text = std::to_string(row.Score);
    if (row.User_Data) {
        NickName_Text->text = row.User_Data->NickName.value_or("");
        Id_Text->text = std::to_string(row.User_Data->Id);
        ProFile_Image->Show(*row.User_Data);
    } else {
        // A filled row may come without a player; the texts are emptied so the name and id from
        // the row shown before do not remain.
        NickName_Text->text.clear();
        Id_Text->text.clear();
    }
    Update_DateTime_Text->text = THelper::Print_DateTime(row.Update_DateTime.value_or(""));
}

// The close action shows the title window; the leaderboard goes as well, so
// nothing of it (its back key) acts behind the lobby.
void TLeaderBoard_Window::OnClose() {
    THelper::PlaySound(Click_AudioClip);
    // Hidden before the action runs, so the leaderboard is already closed when the action opens
    // something else.
    Hide(false);
    // The action is copied to a local first, so it stays alive during the call even if it leads to
    // another Show that replaces the member.
    if (auto cancel = FCancel_callback)
        cancel();
}

void TLeaderBoard_Window::Update() {
    // The return skips the fade in the frame that closes the window.
    if (engine::Input::TakeBackKey(this)) {
        OnClose();
        return;
    }
    if (FAction_Time1 > 0) {
        // The time left is held at 0 or above, so the alpha ends at exactly 1. With 0.1 s of 0.25
        // s left, it is 1 - 0.4 = 0.6. The division needs FAction_Time0 above 0, which holds
        // because both timers are set together and the test above lets only a running fade
        // through.
        FAction_Time1 = std::max(0.0f, FAction_Time1 - engine::Time::deltaTime());
        LeaderBoard_User_Image->color = {0, 0, 0, 1 - FAction_Time1 / FAction_Time0};
    }
}
