/*
 * Builds the waiting room's object tree and then runs it. Build_Template creates the named nodes,
 * and Awake finds them again by the same names, so the two must agree. Show copies the seats and
 * the wait from the TTessaro_Client singleton, and Update counts the copied wait down on the bar
 * without closing the window at zero. A click passes through ButtonOnClick to the shared On_Button
 * handler.
 */
#include "table/TWait_Join_Window.h"

#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Client.h"
#include "table/TTessaro_Cmds.h"

#include <algorithm>

using engine::GameObject;

void TWait_Join_Window::Build_Template(GameObject& root) {
    UiKit::Stretch(root);
    // The panel that fades in keeps alpha 0 itself: its frame is a child.
    GameObject& frame = *UiKit::Node(root, Names::Boarder_Object, {0, 0}, {800, 500});
    UiKit::Picture(frame, "Frame_Image", {0, 0}, {800, 500}, "Table/Window/WaitJoin", UiKit::kFrame_Stand_In);
    UiKit::Label(frame, Names::Title_Text, {0, 196}, {600, 52}, 32, UiKit::kInk,
                 engine::TextAnchor::MiddleCenter, "等待其他玩家加入…");
    for (int slot = 0; slot < static_cast<int>(kSlots); ++slot) {
        // The centres fall at x = -270, -90, 90 and 270, even about the middle; pictures 160 wide
        // leave gaps of 20.
        const engine::Vec2 at{-270.0f + 180 * static_cast<float>(slot), 100};
        UiKit::Picture(frame, "Slot_Image" + std::to_string(slot), at + engine::Vec2{0, -40}, {160, 216},
                       "Table/Window/PlayerSlot", engine::Color::Clear())
            ->raycastTarget = false;
        TPlayer_Slot::Build(frame, slot, at, {100, -76, -112, UiKit::kLight});
    }
    UiKit::Slider_Bar(frame, Names::Timer_Bar, {0, -94}, {560, 26});
    GameObject* row = UiKit::Button_Row(frame, {0, -176}, {600, 90});
    UiKit::Push_Button(*row, Names::Start_Button, {0, 0}, {240, 80}, UiKit::kGreen, "Start_Button_Text",
                       "立即開始", 30);
    UiKit::Push_Button(*row, Names::Exit_Button, {0, 0}, {240, 80}, UiKit::kGray, "Exit_Button_Text", "離開",
                       30);
    root.AddComponent<TWait_Join_Window>()->Show_AudioClip =
        engine::Resources::LoadAudioClip("Sound/WindowShow");
}

void TWait_Join_Window::Awake() {
    TWindow::Awake();
    Start_Button = Child_Component<engine::Button>(Names::Start_Button);
    Exit_Button = Child_Component<engine::Button>(Names::Exit_Button);
    Timer_Bar = Child_Component<engine::Slider>(Names::Timer_Bar);
    Boarder_Object = Child(Names::Boarder_Object);
    // The slots are looked up under Boarder_Object, so it has to be found first.
    for (int slot = 0; slot < static_cast<int>(kSlots); ++slot)
        Slots[static_cast<std::size_t>(slot)] = TPlayer_Slot::Look_Up(Boarder_Object, slot);
    // The listeners hold a weak reference, so a click after the window is gone does nothing.
    engine::Weak<TWait_Join_Window> self(this);
    for (engine::Button* button : {Start_Button, Exit_Button})
        button->onClick.AddListener([self, button] {
            if (auto* w = self.get())
                w->ButtonOnClick(button);
        });
}

// Before the game the server names no computer player for an empty place:
// the place shows the face of the computer that will take it, not a blank.
TCmd_Player TWait_Join_Window::Computer_Place(const TTessaro_Client& table, std::size_t place) {
    // This is a copy, so the face chosen below never reaches the client's own list.
    TCmd_Player computer = place < table.Player_List.size() ? table.Player_List[place] : TCmd_Player{};
    // A number outside 1..5 gives way to one made from the place: place 2 with AvatarNo 0 gets 3.
    if (computer.AvatarNo < 1 || computer.AvatarNo > 5)
        computer.AvatarNo = 1 + static_cast<int>(place);
    return computer;
}

void TWait_Join_Window::Show() {
    const TTessaro_Client& table = TTessaro_Client::Instance();
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    // Slot i is table position i: the seated users first, then computer players.
    for (std::size_t i = 0; i < kSlots; ++i) {
        // A null entry in User_List counts as an empty place and goes to a computer player.
        if (i < table.User_List.size() && table.User_List[i])
            Slots[i].Show_User(*table.User_List[i]);
        else
            Slots[i].Show_Computer(Computer_Place(table, i), kComputer_Chips);
    }
    FTimeOut_Max = table.TimeOut_Max;
    FTimeOut = table.TimeOut;
    // A scale-out begun by Hide may still be running; it is cancelled before the scales go back to
    // one, or it would shrink the reopened window.
    engine::Tween::CancelAll(gameObject());
    engine::Tween::CancelAll(Boarder_Object);
    rectTransform()->localScale = engine::Vec3::One();
    Boarder_Object->rectTransform()->localScale = engine::Vec3::One();
    Fade_In_Children(Boarder_Object, 0.5f, engine::Ease::ExponentialOut);
    Play_Show_Sound(Show_AudioClip);
}

void TWait_Join_Window::Hide(bool tween) {
    if (!tween) {
        gameObject()->SetActive(false);
        return;
    }
    Scale_Out(gameObject(), 0.25f, engine::Ease::ExponentialOut);
}

void TWait_Join_Window::ButtonOnClick(engine::Button* button) {
    // The handler runs before the window starts to close; with none set, the click still closes
    // it.
    if (On_Button)
        On_Button(button);
    Hide(true);
}

void TWait_Join_Window::Update() {
    FTimeOut = std::max(0.0f, FTimeOut - engine::Time::deltaTime());
    // Only the maximum is replaced, so 15 s left with no maximum shows as 15 / 60 = 0.25.
    if (FTimeOut_Max <= 0)
        FTimeOut_Max = kDefault_TimeOut; // never a division by zero
    Timer_Bar->SetValueWithoutNotify(FTimeOut / FTimeOut_Max);
}
