#include "table/TTessaro_Scene.h"

#include "engine/AudioListener.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/SceneManager.h"
#include "shell/TAD_Image.h"
#include "shell/TBelow_Banner.h"
#include "shell/TPlay_Game_Window.h"
#include "shell/TShell_Templates.h"
#include "shell/UiKit.h"
#include "table/TChip_Image.h"
#include "table/TCoin_Image.h"
#include "table/TDesk_Plane.h"
#include "table/TDiceCup.h"
#include "table/TFeeling_Window.h"
#include "table/THuTai_Window.h"
#include "table/TPa_Info.h"
#include "table/TPlayer_Owner_Window.h"
#include "table/TPlayer_Window.h"
#include "table/TRound_Info_Text.h"
#include "table/TStart_Game_Window.h"
#include "table/TTessaro_Client.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Player.h"
#include "table/TToFeeling_Image.h"
#include "table/TWait_Join_Window.h"
#include "voice/TVoice_Button.h"

using engine::GameObject;
using engine::Vec2;
using Names = TTessaro_Manger::Names;

namespace {

constexpr float kTalk_Scale = 0.625f; // 60 of the button's 96
constexpr Vec2 kArrow_Place[4] = {{0, -136}, {236, 0}, {0, 136}, {-236, 0}};
// A seat's claim banner lies on the tray on that seat's side, where no seat panel hides it; the own
// seat's stays above its turn arrow, the hint and the menu, which come up as it shows, and the side
// seats' keep clear of it.
constexpr Vec2 kBanner_Place[4] = {{0, -64}, {200, 0}, {0, 110}, {-200, 0}};
// Seat 0 at the bottom left of the local hand, the side seats above their columns, the top seat at the
// right of its row and below the banner's band (the right seat just above its column); none covers a
// piece.
constexpr Vec2 kSeat_Place[4] = {{-470, -296}, {482, 126}, {400, 254}, {-482, 186}};

GameObject* Icon(GameObject& canvas, const char* name, Vec2 at, float size, const char* sprite) {
    auto* image = UiKit::Picture(canvas, name, at, {size, size}, sprite, {0.85f, 0.62f, 0.20f, 1});
    image->preserveAspect = true;
    image->gameObject()->AddComponent<engine::Button>();
    return image->gameObject();
}

void Build_Menu(GameObject& canvas) {
    GameObject* menu = UiKit::Button_Row(canvas, {0, -182}, {1000, 100}, 14);
    menu->SetName(Names::Pa_Menu);
    const struct {
        const char* name;
        const char* sprite;
    } buttons[] = {{Names::Eat_Button, "Table/Menu/Eat"},     {Names::Pon_Button, "Table/Menu/Pon"},
                   {Names::Gun_Button, "Table/Menu/Gun"},     {Names::AGun_Button, "Table/Menu/AGun"},
                   {Names::GMo_Button, "Table/Menu/GMo"},     {Names::Hu_Button, "Table/Menu/Hu"},
                   {Names::TenPa_Button, "Table/Menu/TenPa"}, {Names::Cancel_Button, "Table/Menu/Cancel"}};
    for (const auto& b : buttons)
        Icon(*menu, b.name, {0, 0}, 96, b.sprite);
}

} // namespace

void TTessaro_Scene::Register() {
    TShell_Templates::Register();
    TTessaro_Client::Instance();
    TDesk_Plane::Register_Template();
    TWait_Join_Window::Register_Template();
    TPlay_Game_Window::Register_Template();
    Register_People();
    engine::SceneManager::Register(kScene, &Build);
}

void TTessaro_Scene::Register_People() {
    TStart_Game_Window::Register_Template();
    THuTai_Window::Register_Template();
    TFeeling_Window::Register_Template();
    TPlayer_Window::Register_Template();
    TPlayer_Owner_Window::Register_Template();
    TChip_Image::Register_Template();
    TCoin_Image::Register_Template();
}

void TTessaro_Scene::Build_People(GameObject& canvas) {
    for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s)
        TTessaro_Player::Add(canvas, s, kSeat_Place[s]);
    TRound_Info_Text::Add(canvas, {0, 40});
    TDiceCup::Add(canvas, {0, 20});
    TToFeeling_Image::Add(canvas);
}

void TTessaro_Scene::Build(GameObject& canvas) {
    canvas.AddComponent<engine::AudioListener>();
    GameObject* desk = UiKit::Node(canvas, TDesk_Plane::kLookup_Name);
    // The local hand lies beside the desk, in front of it.
    TDesk_Plane::Build_Player0_Hand(canvas);
    TDesk_Plane::Build_Template(*desk);

    for (int s = 0; s < 4; ++s) {
        UiKit::Picture(canvas, Names::Arrow + std::to_string(s), kArrow_Place[s], {44, 44},
                       "Table/Arrow" + std::to_string(s), {1, 0.8f, 0.2f, 1})
            ->raycastTarget = false;
        auto* banner = UiKit::Picture(canvas, Names::Pa_Info + std::to_string(s), kBanner_Place[s],
                                      {200, 100}, "Table/PaInfo/0", {1, 0.8f, 0.2f, 1});
        banner->raycastTarget = false;
        banner->gameObject()->AddComponent<TPa_Info>();
    }
    auto* hint = UiKit::Picture(canvas, Names::SelectPa_Info_Image, {0, -186}, {480, 64},
                                "Table/SelectPa_Info", {0, 0, 0, 0.5f});
    hint->raycastTarget = false;
    UiKit::Slider_Bar(canvas, Names::Timer_Bar, {0, -240}, {420, 18});
    Build_Menu(canvas);

    // The corners: leave and options on top, automatic play and emotes by the hand, chat at the top left;
    // each keeps to its corner of the screen, whatever its shape, and the top ones below the banner.
    const std::pair<GameObject*, Vec2> top_row[] = {
        {Icon(canvas, Names::Back_Button, {-600, 318}, 72, "UI/Icon/Back"), {0, 1}},
        {Icon(canvas, Names::Option_Button, {600, 318}, 72, "UI/Icon/Option"), {1, 1}},
        {UiKit::Input_Field(canvas, Names::Chat_Text_InputField, {-420, 318}, {260, 52}, 22)->gameObject(),
         {0, 1}},
        {UiKit::Push_Button(canvas, Names::Send_Chat_Button, {-240, 318}, {96, 52}, UiKit::kBlue,
                            "Send_Chat_Button_Text", "送出", 22)
             ->gameObject(),
         {0, 1}},
        {UiKit::Label(canvas, Names::RoomId_Text, {0, 347}, {300, 22}, 20, UiKit::kLight)->gameObject(),
         {0.5f, 1}}};
    for (const auto& [control, corner] : top_row)
        UiKit::Pin(*control, corner);
    GameObject* ai = Icon(canvas, Names::AI_Button, {596, -300}, 84, "Table/AI");
    ai->SetName(Names::AI_Button);
    UiKit::Picture(*ai, Names::AI_Button_Image, {0, 0}, {84, 84}, "Table/AI", {1, 1, 1, 1})->raycastTarget =
        false;
    UiKit::Pin(*ai, {1, 0});
    UiKit::Pin(*Icon(canvas, Names::Feeling_Button, {500, -300}, 72, "UI/Icon/Feeling"), {1, 0});
    // The talk button stands by the right edge above automatic play, beside the right seat's column: in
    // the top row it covered the top seat's first piece, and its hint pointing down at it lay off the
    // screen.
    GameObject* talk = TVoice_Button::Add(canvas, kTalk_Button, {604, -196})->gameObject();
    talk->rectTransform()->localScale = {kTalk_Scale, kTalk_Scale, 1};
    UiKit::Pin(*talk, {1, 0});
    auto* next = UiKit::Picture(canvas, Names::NextRound_Join_Image, {0, 18}, {560, 68},
                                "Table/NextRound_Join", {0, 0, 0, 0.5f});
    next->raycastTarget = false;
    Build_People(canvas);
    GameObject* strip = TAD_Image::Build(canvas);
    for (const auto& placed : top_row)
        TBelow_Banner::Keep(*placed.first, *strip);

    GameObject::Create(TTessaro_Manger::kObject_Name, &canvas)->AddComponent<TTessaro_Manger>();
}
