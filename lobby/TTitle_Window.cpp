/*
 * Builds the lobby screen and runs it as a chain of requests to TTitle_Client and events that
 * answer them. Show asks for the title data, and the answer starts a coroutine that brings up the
 * area tiles one after another. A tile click checks the player's chips, stores the area in TClient
 * and asks for the room list; its answer opens the room panel, where a click stores the room and
 * fades to the table scene. Build has to make the named children before it adds the component,
 * because Awake finds them by name.
 */
#include "lobby/TTitle_Window.h"

#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "lobby/TAreaPlayer_Button.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TLobby_Plane.h"
#include "lobby/TMarquee_Panel.h"
#include "lobby/TRoom_Button.h"
#include "lobby/TRoom_Plane.h"
#include "lobby/TTitle_Client.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/CurrentBundleVersion.h"
#include "shell/TAD_Image.h"
#include "shell/TBusy_Window.h"
#include "shell/TFader_Image.h"
#include "shell/THowToPlay_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TMoreGame_Button.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TRate_Button.h"
#include "shell/UiKit.h"

#include <algorithm>
#include <climits>

using engine::GameObject;
using IDs = TEventArgs::IDs;

namespace {

constexpr float kStep = 0.5f;
constexpr const char* kTable_Scene = "Tessaro";

// Chips the directory holds for the signed-in player (0 before sign-in).
long long Owner_Chips() {
    const TUser* owner = TUsers::Instance().Owner();
    return owner ? owner->Chip : 0;
}

// Clamps before the cast to int. A balance of 3,000,000,000 is shown as 2,147,483,647, where a
// bare cast would turn it into -1,294,967,296.
std::string KM(long long value) {
    return THelper::Print_KM_Number(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)));
}

// The top bar on the reference canvas.
constexpr engine::Vec2 kBar_Reference{UiKit::kReference.x, 108};

// Makes only the picture and its Button. What a click does is added in Wire_Buttons, once Awake
// has found the button by this name.
void Icon_Button(GameObject& bar, const char* name, float x, const char* sprite) {
    auto* icon = UiKit::Picture(bar, name, {x, 0}, {80, 80}, sprite, {0.85f, 0.62f, 0.20f, 1});
    icon->preserveAspect = true;
    icon->gameObject()->AddComponent<engine::Button>();
}

} // namespace

TTitle_Window* TTitle_Window::Build(GameObject& canvas) {
    GameObject* root = UiKit::Node(canvas, kLookup_Name);
    UiKit::Stretch(*root);

    GameObject* bar = UiKit::Node(*root, "Top_Bar", {0, 0}, {0, 108});
    // Both anchors lie on the top edge and span the full width, so the bar stays a strip 108 high
    // whatever the width of the root.
    bar->rectTransform()->SetAnchorsAndOffsets({0, 1}, {1, 1}, {0, -108}, {0, 0});
    UiKit::Dress(*bar, "Lobby/TopBar", {0.10f, 0.05f, 0.03f, 0.85f})->raycastTarget = false;
    TProFile_Image::Add(*bar, Names::ProFile_Image, {-570, 0}, 88);
    // The coin sits in the plate's round socket, the chips and their gauge
    // beside it; score and rank follow the plate.
    UiKit::Picture(*bar, "Info_Plate_Image", {-345, 0}, {300, 84}, "Lobby/InfoPlate", {0, 0, 0, 0.3f})
        ->raycastTarget = false;
    UiKit::Picture(*bar, "Chip_Icon", {-450, 0}, {44, 44}, "Coin/00", {0.9f, 0.7f, 0.2f, 1})->raycastTarget =
        false;
    UiKit::Label(*bar, Names::Chip_Text, {-310, 12}, {190, 40}, 30, UiKit::kGold,
                 engine::TextAnchor::MiddleLeft);
    auto* gauge = UiKit::Picture(*bar, Names::Chip_Text_Image, {-310, -20}, {190, 12}, "Lobby/ChipGauge",
                                 {1, 0.8f, 0.2f, 1});
    gauge->type = engine::Image::Type::Filled;
    gauge->fillMethod = engine::Image::FillMethod::Horizontal;
    gauge->raycastTarget = false;
    UiKit::Label(*bar, "Score_Caption", {-145, 14}, {60, 34}, 20, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft, "積分");
    UiKit::Label(*bar, Names::Score_Text, {-65, 14}, {110, 34}, 24, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft);
    UiKit::Label(*bar, "Rank_Caption", {-145, -22}, {60, 34}, 20, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft, "排名");
    UiKit::Label(*bar, Names::Rank_Text, {-65, -22}, {110, 34}, 24, UiKit::kLight,
                 engine::TextAnchor::MiddleLeft);
    // The order of this list is the order of the buttons from left to right.
    const struct {
        const char* name;
        const char* sprite;
    } icons[] = {{Names::HowToPlay_Button, "UI/Icon/HowToPlay"},
                 {Names::Option_Button, "UI/Icon/Option"},
                 {Names::BuyChip_Button, "UI/Icon/BuyChip"},
                 {Names::FreeChip_Button, "UI/Icon/FreeChip"},
                 {Names::LeaderBoard_Button, "UI/Icon/LeaderBoard"},
                 {Names::ProFile_Button, "UI/Icon/ProFile"},
                 {Names::Back_Button, "UI/Icon/Back"}};
    // The player's figures keep to the bar's left end; the buttons, built next, to its right end.
    for (std::size_t i = 0; i < bar->childCount(); ++i)
        UiKit::Pin(*bar->GetChild(i), {0, 0.5f}, kBar_Reference);
    // Seven icons 80 wide at a step of 90 leave gaps of 10. Their centres run from 60 to 60 + 6 *
    // 90 = 600.
    float x = 60;
    for (const auto& icon : icons) {
        Icon_Button(*bar, icon.name, x, icon.sprite);
        UiKit::Pin(*bar->FindChild(icon.name), {1, 0.5f}, kBar_Reference);
        x += 90;
    }

    TMarquee_Panel::Build(*root, {0, 222}, {960, 44});
    UiKit::Pin(*root->FindChild(TMarquee_Panel::kObject_Name), {0.5f, 1});
    TLobby_Plane::Build(*root);
    TRoom_Plane::Build(*root);
    UiKit::Pin(*UiKit::Label(*root, Names::BundleVersion_Text, {530, -340}, {200, 30}, 20, UiKit::kLight,
                             engine::TextAnchor::MiddleRight)
                    ->gameObject(),
               {1, 0});
    // The hook is read once, here, so it has to be set before the scene is built. Left empty, it
    // adds no talk button.
    if (Add_Talk_Button)
        Add_Talk_Button(*root);
    return root->AddComponent<TTitle_Window>();
}

void TTitle_Window::Awake() {
    TWindow::Awake();
    HowToPlay_Button = Child_Component<engine::Button>(Names::HowToPlay_Button);
    Chip_Text = Child_Component<engine::Text>(Names::Chip_Text);
    // The normal colour is taken once, before a count-up can tint the text. Read during a
    // count-up, it could be a shade of red, and oncomplete_Chip_Text would then restore the wrong
    // colour.
    Chip_Text_Color = Chip_Text->color;
    Score_Text = Child_Component<engine::Text>(Names::Score_Text);
    Rank_Text = Child_Component<engine::Text>(Names::Rank_Text);
    Option_Button = Child_Component<engine::Button>(Names::Option_Button);
    Back_Button = Child_Component<engine::Button>(Names::Back_Button);
    Chip_Text_Image = Child_Component<engine::Image>(Names::Chip_Text_Image);
    // The gauge shows only while chips are being counted up: Display_AddChip_Image turns it on and
    // oncomplete_Chip_Text turns it off.
    Chip_Text_Image->gameObject()->SetActive(false);
    BuyChip_Button = Child_Component<engine::Button>(Names::BuyChip_Button);
    FreeChip_Button = Child_Component<engine::Button>(Names::FreeChip_Button);
    LeaderBoard_Button = Child_Component<engine::Button>(Names::LeaderBoard_Button);
    ProFile_Button = Child_Component<engine::Button>(Names::ProFile_Button);
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    Lobby_Plane = Child_Component<TLobby_Plane>(TLobby_Plane::kObject_Name);
    Room_Plane = Child_Component<TRoom_Plane>(TRoom_Plane::kObject_Name);
    BundleVersion_Text = Child_Component<engine::Text>(Names::BundleVersion_Text);
    Wire_Buttons();
    // The callbacks hold a weak reference, so one that fires after the window is gone finds null
    // and does nothing.
    engine::Weak<TTitle_Window> self(this);
    Lobby_Plane->Route_Clicks([self](TAreaPlayer_Button* tile) {
        if (auto* w = self.get())
            w->OnClick_Lobby_Plane(tile);
    });
    Room_Plane->Route_Clicks([self](engine::Component* sender) {
        if (auto* w = self.get())
            w->OnClick_Room_Plane(sender);
    });
    FSubscription = TEventArgs::OnEventArgs().Subscribe([self](const TEventArgs& e) {
        if (auto* w = self.get())
            w->OnEventArgs(e);
    });
}

void TTitle_Window::Wire_Buttons() {
    engine::Weak<TTitle_Window> self(this);
    // The action is a plain function pointer, so the lambdas below cannot capture anything. They
    // get the window as an argument, after the weak reference has been checked.
    auto on = [self](engine::Button* button, void (*action)(TTitle_Window&)) {
        button->onClick.AddListener([self, action] {
            if (auto* w = self.get())
                action(*w);
        });
    };
    on(HowToPlay_Button, [](TTitle_Window&) { THowToPlay_Window::Instance()->Show(); });
    on(Option_Button, [](TTitle_Window&) { TOptions_Window::Instance()->Show("Close", nullptr); });
    on(Back_Button, [](TTitle_Window&) {
        TMessage_Window::Instance()->Show(
            "離開遊戲?", "OK", [] { TFader_Image::Instance()->FaderIn(0.5f, "ExitGame"); }, "Cancel",
            [] { TMessage_Window::Off(); });
    });
    on(BuyChip_Button,
       [](TTitle_Window& w) { w.Ask_Free_Chips("本遊戲已不提供點數購買，\n\r請觀看影片取得免費點數。"); });
    on(FreeChip_Button, [](TTitle_Window& w) { w.Ask_Free_Chips("觀看影片取得免費點數。"); });
    // The window hides itself but still hears the event bus. Ret_LeaderBoard therefore reaches
    // OnEventArgs, which closes the busy window and opens the board with a callback that shows
    // this window again.
    on(LeaderBoard_Button, [](TTitle_Window& w) {
        w.Hide(false);
        TBusy_Window::Instance()->Show();
        TTitle_Client::Instance().Req_LeaderBoard();
    });
    on(ProFile_Button, [](TTitle_Window&) {
        if (Open_ProFile_Editor)
            Open_ProFile_Editor();
        else
            engine::Debug::Log("TProFile_Window: the profile editor is not in this build");
    });
}

void TTitle_Window::Ask_Free_Chips(const char* message) {
    engine::Weak<TTitle_Window> self(this);
    TMessage_Window::Instance()->Show(
        message, "OK",
        [self] {
            // The question is closed before the video is asked for, and also when this window no
            // longer exists.
            TMessage_Window::Off();
            if (auto* w = self.get())
                w->Show_Free_Hints_Ads();
        },
        "Cancel", [] { TMessage_Window::Off(); });
}

void TTitle_Window::Show_Free_Hints_Ads() {
    if (Free_Chip_Video)
        Free_Chip_Video();
    else
        engine::Debug::Log("TFreeChip_Window: the free-chip video is not in this build");
}

void TTitle_Window::Show() {
    BundleVersion_Text->text = std::string("Ver:") + CurrentBundleVersion::version;
    // Both panels stay closed until the title data arrives, so a window shown again does not
    // present old tiles or rooms.
    Lobby_Plane->Hiden();
    Room_Plane->Hiden();
    // Forgets a room list still on its way. With the room panel hidden as well, OnEventArgs drops
    // that list instead of opening the panel over the areas.
    FRoom_List_Asked = false;
    // The lobby's track keeps playing when it already does (back from the leaderboard).
    THelper::PlayMusic(kMusic, 0.5f, 0.5f, true);
    if (TAD_Image* strip = TAD_Image::Instance())
        strip->Hide();
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    // The busy window stays up until Ret_Title_Data closes it in OnEventArgs.
    TBusy_Window::Instance()->Show();
    TTitle_Client::Instance().Req_Title_Data();
}

void TTitle_Window::OnEventArgs(const TEventArgs& e) {
    switch (e.ID) {
    case IDs::Ret_Title_Data:
        TBusy_Window::Off();
        StartCoroutine(OnCoroutine_Ret_Title_Data());
        break;
    case IDs::Ret_Player_CC: {
        const TTitle_Client& lobby = TTitle_Client::Instance();
        Lobby_Plane->NewPlayer_Button->Update_Player_CC(lobby.NewPlayer_Guest_CC);
        Lobby_Plane->ProPlayer_Button->Update_Player_CC(lobby.ProPlayer_Guest_CC);
        Lobby_Plane->RichPlayer_Button->Update_Player_CC(lobby.RichPlayer_Guest_CC);
        break;
    }
    case IDs::Ret_Free_Chip:
        Display_AddChip_Image();
        break;
    case IDs::Ret_Update_ProFile:
        if (e.Get<bool>("Error")) {
            // A missing message and an empty one both lead to the default text.
            const auto message = e.Get<std::string>("Error_Message").value_or("");
            TNoService_Window::Instance()->Show(message.empty() ? "資料更新失敗。" : message, "關閉", nullptr,
                                                "", nullptr);
        }
        Show_Owner();
        break;
    case IDs::Event_Chat_Voice: {
        const TUser* user = e.Get<TUser>("User");
        // Without a user in the event nothing is played. The log line is written only when the
        // hook is not set.
        if (user && Show_Chat_Voice)
            Show_Chat_Voice(*user, e.Get<std::string>("Voice_Url").value_or(""));
        else if (!Show_Chat_Voice)
            engine::Debug::Log("TUser_Chat_Voice_Panel: the lobby voice card is not in this build");
        break;
    }
    // Two kinds of answer pass: the first list after an area was chosen, marked by
    // FRoom_List_Asked, and the periodic refresh while the panel is open. A late list is dropped
    // before the busy window is closed, so the wait for the title data stays visible.
    case IDs::Ret_Room_List:
        // A list asked for before the player went back to the areas opens nothing.
        if (!Room_Plane->Is_Shown() && !FRoom_List_Asked)
            break;
        TBusy_Window::Off();
        StartCoroutine(OnCoroutine_Room_List());
        break;
    case IDs::Ret_LeaderBoard: {
        TBusy_Window::Off();
        engine::Weak<TTitle_Window> self(this);
        TLeaderBoard_Window::Instance()->Show([self] {
            if (auto* w = self.get())
                w->Show();
        });
        break;
    }
    default:
        break;
    }
}

void TTitle_Window::Show_Owner() {
    if (const TUser* owner = TUsers::Instance().Owner())
        ProFile_Image->Show(*owner);
    const TTitle_Client& lobby = TTitle_Client::Instance();
    // While a count-up runs it owns the chip text, and writing the final amount here would make
    // the figure jump. The count-up reads the owner's chips itself and ends on the exact amount.
    if (!FCount_Up.running())
        Chip_Text->text = KM(Owner_Chips());
    Score_Text->text = THelper::Print_KM_Number(lobby.Score);
    Rank_Text->text = THelper::Get_Rank_String(lobby.Rank);
}

// Tests the rich area first, so that chips enough for both give the higher one. With base bets of
// 100 and 1,000 the limits are 10,000 and 100,000 chips: 50,000 gives 1 and 9,999 gives 0. The
// products are formed as long long because an int would overflow from a bet of 21,474,837 on.
int TTitle_Window::Recommended_Area(long long chips, int pro_base_bet, int rich_base_bet) {
    if (chips >= static_cast<long long>(rich_base_bet) * 100)
        return 2;
    if (chips >= static_cast<long long>(pro_base_bet) * 100)
        return 1;
    return 0;
}

engine::Sequence TTitle_Window::OnCoroutine_Ret_Title_Data() {
    const TTitle_Client& lobby = TTitle_Client::Instance();
    Lobby_Plane->Show();
    TTitle_Client::Instance().Req_Marques();
    Show_Owner();
    // Read once, so that the recommendation and the limits of all three tiles rest on the same
    // amount although the tiles appear at different times. A click reads the chips again.
    const long long chips = Owner_Chips();
    const int recommended = Recommended_Area(chips, lobby.ProPlayer_Base_Bet, lobby.RichPlayer_Base_Bet);
    // The newcomer tile gets a fixed false where the other two pass a chip limit. Its own limit is
    // checked in OnClick_Lobby_Plane.
    Lobby_Plane->NewPlayer_Button->Show(lobby.NewPlayer_Guest_CC, lobby.NewPlayer_Base_Bet, recommended == 0,
                                        false, "Poor Only");
    co_await engine::Wait(kStep);
    // The limit of ten base bets is the one OnClick_Lobby_Plane applies, and the two have to
    // change together. With a bet of 500 the condition is true below 5,000 chips.
    Lobby_Plane->ProPlayer_Button->Show(lobby.ProPlayer_Guest_CC, lobby.ProPlayer_Base_Bet, recommended == 1,
                                        chips < static_cast<long long>(lobby.ProPlayer_Base_Bet) * 10,
                                        "VIP Only");
    co_await engine::Wait(kStep);
    Lobby_Plane->RichPlayer_Button->Show(
        lobby.RichPlayer_Guest_CC, lobby.RichPlayer_Base_Bet, recommended == 2,
        chips < static_cast<long long>(lobby.RichPlayer_Base_Bet) * 10, "VIP Only");
    co_await engine::Wait(kStep);
    if (TMoreGame_Button* more = TMoreGame_Button::Instance())
        more->Show();
    co_await engine::Wait(kStep);
    if (TRate_Button* rate = TRate_Button::Instance())
        rate->Show();
}

engine::Sequence TTitle_Window::OnCoroutine_Room_List() {
    // The request is answered now. From here on the open panel is what lets refreshed lists
    // through in OnEventArgs.
    FRoom_List_Asked = false;
    // This part runs only when the panel is about to open. The refresh every 30 seconds finds it
    // shown and goes straight to redrawing the rooms.
    if (!Room_Plane->Is_Shown()) {
        if (TClient::Instance().Binding_Type() == TClient::GooglePlay) {
            const int score = TTitle_Client::Instance().Score;
            // HasKey is asked as well, so that a first score is stored even if it equals the value
            // GetInt gives for a missing key.
            if (!engine::PlayerPrefs::HasKey("LeaderBoard_Score") ||
                engine::PlayerPrefs::GetInt("LeaderBoard_Score") != score)
                engine::PlayerPrefs::SetInt("LeaderBoard_Score", score);
        }
        TTitle_Client::Instance().Req_Marques();
        Show_Owner();
    }
    Room_Plane->Show(TClient::Instance().Area_Id);
    // The co_await is what makes this function a coroutine. Without it the body would be an
    // ordinary function that has to return a Sequence itself.
    co_await engine::NextFrame();
}

void TTitle_Window::Refuse_Area(const std::string& message, const std::string& second_label) {
    engine::Weak<TTitle_Window> self(this);
    // The first button only closes the notice. The second leads straight to the video, without the
    // question Ask_Free_Chips puts first.
    TNoService_Window::Instance()->Show(message, "關閉", nullptr, second_label, [self] {
        if (auto* w = self.get())
            w->Show_Free_Hints_Ads();
    });
}

void TTitle_Window::OnClick_Lobby_Plane(TAreaPlayer_Button* sender) {
    const TTitle_Client& lobby = TTitle_Client::Instance();
    // The chips of this moment: a free-chip grant may have changed them since the tiles were drawn.
    const long long chips = Owner_Chips();
    // Area ids run from 1 to 3, one higher than the tile numbers Recommended_Area returns.
    int area = 0;
    if (sender == Lobby_Plane->NewPlayer_Button) {
        // Entry here takes more than one base bet, so with a bet of 100 a player with exactly 100
        // chips is refused and one with 101 gets in. The other two areas take ten base bets, and
        // there the exact amount is enough: with a bet of 1,000, 9,999 is refused and 10,000 gets
        // in.
        if (chips <= lobby.NewPlayer_Base_Bet) {
            Refuse_Area("對不起，您擁有的遊戲點數不足參加新手場。", "領取補點");
            return;
        }
        area = 1;
    } else if (sender == Lobby_Plane->ProPlayer_Button) {
        if (chips < static_cast<long long>(lobby.ProPlayer_Base_Bet) * 10) {
            Refuse_Area("對不起，您擁有的遊戲點數小於<color=yellow>" +
                            KM(static_cast<long long>(lobby.ProPlayer_Base_Bet) * 10) +
                            "點</color>，不能參加專業場。",
                        "觀看影片\n\r免費點數");
            return;
        }
        area = 2;
    } else if (sender == Lobby_Plane->RichPlayer_Button) {
        if (chips < static_cast<long long>(lobby.RichPlayer_Base_Bet) * 10) {
            Refuse_Area("對不起，您擁有的遊戲點數小於<color=yellow>" +
                            KM(static_cast<long long>(lobby.RichPlayer_Base_Bet) * 10) +
                            "點</color>，不能參加富豪場。",
                        "觀看影片\n\r免費點數");
            return;
        }
        area = 3;
    } else {
        return;
    }
    // Stored before the request because OnCoroutine_Room_List reads it to open the panel for this
    // area.
    TClient::Instance().Area_Id = area;
    Lobby_Plane->Hiden();
    TBusy_Window::Instance()->Show();
    // Set before the request goes out, so that even an answer delivered at once passes the check
    // in OnEventArgs.
    FRoom_List_Asked = true;
    TTitle_Client::Instance().Req_Room_List(true);
}

void TTitle_Window::OnClick_Room_Plane(engine::Component* sender) {
    TClient& client = TClient::Instance();
    if (sender == Room_Plane->Back_Button) {
        Room_Plane->Hiden();
        // Together with the hidden panel this makes OnEventArgs ignore a room list that is still
        // on its way. The title data asked for next brings the area tiles back.
        FRoom_List_Asked = false;
        TBusy_Window::Instance()->Show();
        TTitle_Client::Instance().Req_Title_Data();
        return;
    }
    if (sender == Room_Plane->Join_Button) {
        // Room id 0 means that no particular room was picked.
        client.Room_Id = 0;
    } else if (auto* tile = dynamic_cast<TRoom_Button*>(sender)) {
        const auto& rooms = TTitle_Client::Instance().Room_Data_ary;
        const auto k = static_cast<std::size_t>(tile->FIndex);
        // The list may be absent, or a refresh may have replaced it with a shorter one since the
        // tile was drawn. An index outside it falls back to 0, the same as the join button. The
        // sign is tested on FIndex itself, since a negative value turns into a huge one in k.
        client.Room_Id = rooms && tile->FIndex >= 0 && k < rooms->size() ? (*rooms)[k].Room_Id : 0;
    } else {
        return;
    }
    engine::Debug::Log("Room: area " + std::to_string(client.Area_Id) + ", room " +
                       std::to_string(client.Room_Id));
    // The area and room stay stored in TClient when there is no table scene to go to, and the room
    // panel stays open.
    if (!engine::SceneManager::IsRegistered(kTable_Scene)) {
        engine::Debug::Log("Tessaro: the table scene is not in this build");
        return;
    }
    TFader_Image::Instance()->FaderIn(0.5f, kTable_Scene);
}

void TTitle_Window::Update() {
    Refresh_Timers(engine::Time::deltaTime());
}

// Each timer runs only while its panel is shown and keeps its value while the panel is hidden, so
// the first refresh after a return can come sooner than 30 seconds. It is set back to the full
// time and not topped up: with 0.4 left, a frame of 1.0 gives -0.6, then 30, and one request. A
// long frame thus never causes several in a row.
void TTitle_Window::Refresh_Timers(float dt) {
    if (Lobby_Plane->Is_Shown()) {
        FUpdate_Player_CC_Time -= dt;
        if (FUpdate_Player_CC_Time <= 0) {
            FUpdate_Player_CC_Time = kRefresh_Time;
            TTitle_Client::Instance().Req_Player_CC();
        }
    }
    if (Room_Plane->Is_Shown()) {
        FUpdate_Room_Data_Time -= dt;
        if (FUpdate_Room_Data_Time <= 0) {
            FUpdate_Room_Data_Time = kRefresh_Time;
            TTitle_Client::Instance().Req_Room_List(false);
        }
    }
}

void TTitle_Window::Display_AddChip_Image() {
    // A count-up still running is stopped first, because two of them would write to the same text
    // in turn.
    FCount_Up.Cancel();
    FCount_Up_From = TTitle_Client::Instance().Old_Chip;
    Chip_Text_Image->gameObject()->SetActive(true);
    engine::Weak<TTitle_Window> self(this);
    FCount_Up = engine::Tween::Value(gameObject(), 0, 1, kCount_Up_Time)
                    .SetEase(engine::Ease::Linear)
                    .OnUpdate([self](float v) {
                        if (auto* w = self.get())
                            w->onupdate_Chip_Text(v);
                    })
                    .OnComplete([self] {
                        if (auto* w = self.get())
                            w->oncomplete_Chip_Text();
                    });
}

void TTitle_Window::onupdate_Chip_Text(float v) {
    const engine::Color red = engine::Color::Red();
    Chip_Text->color = engine::Color::Lerp(red, Chip_Text_Color, v);
    // The gauge fills five times over the count-up, once a second, since v goes from 0 to 1 in 5
    // seconds. At v = 0.25 the product is 125, the remainder 25 and the fill 0.25.
    Chip_Text_Image->SetFillAmount(static_cast<float>(static_cast<int>(v * 500) % 100) / 100.0f);
    const long long from = FCount_Up_From;
    // From 1,000 to 3,000 chips, v = 0.25 shows 1,500. The target is read anew at each step, so a
    // change during the count is followed. The product is taken in double because a float cannot
    // hold every whole number above 16,777,216.
    Chip_Text->text = KM(from + static_cast<long long>((Owner_Chips() - from) * static_cast<double>(v)));
}

void TTitle_Window::oncomplete_Chip_Text() {
    // Writes the owner's amount directly, so the last figure does not depend on the rounding of
    // the steps before it.
    Chip_Text->text = KM(Owner_Chips());
    Chip_Text->color = Chip_Text_Color;
    Chip_Text_Image->gameObject()->SetActive(false);
}
