/*
 * Builds and fills the window that presents the players before play. Build_Template lays out the
 * nodes and loads the sprites and sound, and Awake finds those nodes again by the same names. Show
 * reads the seats and base bet from TTessaro_Client, so that client must already hold the new
 * game's players. Fill_Slot places each player through Get_Player_Idx, which turns the table so
 * that the local player comes first.
 */
#include "table/TStart_Game_Window.h"

#include "session/TUsers.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Client.h"

namespace {

constexpr float kSlot_Spacing = 180;

} // namespace

void TStart_Game_Window::Build_Template(engine::GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.45f});
    engine::GameObject* border = UiKit::Node(root, Names::Border_Object, {0, 0}, {760, 440});
    UiKit::Dress(*border, "Table/Window/StartGame", UiKit::kFrame_Stand_In);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Centres the four slots around x = 0, giving -270, -90, 90 and 270.
        const engine::Vec2 at{-kSlot_Spacing * 1.5f + kSlot_Spacing * static_cast<float>(slot), 40};
        UiKit::Picture(*border, Names::Wind_Image(slot), at + engine::Vec2{-52, 58}, {48, 48}, "Wind/0",
                       UiKit::kGold)
            ->raycastTarget = false;
        TPlayer_Slot::Build(*border, slot, at, {});
    }
    UiKit::Label(*border, Names::BaseBet_Text, {0, -168}, {640, 50}, 32, UiKit::kInk);
    auto* window = root.AddComponent<TStart_Game_Window>();
    for (int wind = 0; wind < kSlots; ++wind)
        if (auto sprite = engine::Resources::LoadSprite("Wind/" + std::to_string(wind)))
            window->Wind_Sprite_ary.push_back(sprite);
    window->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/StartGame");
}

std::string TStart_Game_Window::Base_Bet_Text(int base_bet) {
    const std::string bet = std::to_string(base_bet);
    return "底<color='#ff0000'>" + bet + "</color>點/台<color='#ff0000'>" + bet + "</color>點";
}

void TStart_Game_Window::Awake() {
    TWindow::Awake();
    Border_Object = Child(Names::Border_Object);
    BaseBet_Text = Child_Component<engine::Text>(Names::BaseBet_Text);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Border_Object has to be found before this loop, since each slot is looked up beneath it.
        Slots[static_cast<std::size_t>(slot)] = TPlayer_Slot::Look_Up(Border_Object, slot);
        Wind_Image_ary[static_cast<std::size_t>(slot)] =
            Child_Component<engine::Image>(Names::Wind_Image(slot));
    }
}

int TStart_Game_Window::Get_Player_Idx(const TTessaro_Client& client, int player_no) {
    // Stays 0 when nobody is signed in or the local user has no seat, so player numbers then equal
    // slot numbers.
    int owner = 0;
    if (const TUser* me = TUsers::Instance().Owner()) {
        for (std::size_t n = 0; n < client.Player_List.size(); ++n)
            if (client.Player_List[n].Id == me->Id && me->Id > 0)
                owner = static_cast<int>(n);
    }
    // Adding kSlots keeps the remainder positive: with the owner at number 2, player 1 gives -1
    // and lands in slot 3, and player 3 gives slot 1.
    return (((player_no - owner) % kSlots) + kSlots) % kSlots;
}

void TStart_Game_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    const TTessaro_Client& client = TTessaro_Client::Instance();
    // Capped at kSlots because the slot arrays are fixed; with fewer players the remaining slots
    // are not filled.
    const int players = std::min<int>(kSlots, static_cast<int>(client.Player_List.size()));
    for (int n = 0; n < players; ++n)
        Fill_Slot(n);
    BaseBet_Text->text = Base_Bet_Text(client.Base_Bet);
    // Hide(true) scales this border out, so its full size is restored before the window appears
    // again.
    Border_Object->rectTransform()->localScale = engine::Vec3::One();
    Fade_In_Children(gameObject(), 0.5f, engine::Ease::ExponentialOut);
    Play_Show_Sound(Show_AudioClip);
}

void TStart_Game_Window::Fill_Slot(int player_no) {
    const TTessaro_Client& client = TTessaro_Client::Instance();
    const TCmd_Player& player = client.Player_List[static_cast<std::size_t>(player_no)];
    const auto slot = static_cast<std::size_t>(Get_Player_Idx(client, player_no));
    // An id of 0 or below marks a computer player. A real id that the directory does not know also
    // falls back to the data in the seat itself.
    const TUser* user = player.Id > 0 ? TUsers::Instance().Get(player.Id) : nullptr;
    if (user)
        Slots[slot].Show_User(*user);
    else
        Slots[slot].Show_Computer(player, player.Chip);
    // The wind follows the player number, not the slot: player 0 has sprite 0 wherever the
    // rotation puts them. If that sprite is missing, the image keeps its present picture.
    if (player_no < static_cast<int>(Wind_Sprite_ary.size()))
        Wind_Image_ary[slot]->sprite = Wind_Sprite_ary[static_cast<std::size_t>(player_no)];
}

void TStart_Game_Window::Hide(bool tween) {
    if (!gameObject()->activeSelf())
        return;
    if (!tween) {
        gameObject()->SetActive(false);
        return;
    }
    Scale_Out(Border_Object, 0.25f, engine::Ease::ExponentialOut);
}
