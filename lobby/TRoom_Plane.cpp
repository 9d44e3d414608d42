/*
 * Creates the room panel as a tree of named objects, then drives it. Build makes the children and
 * Awake finds them again by name, so the names on both sides must agree. Route_Clicks uses the
 * pointers Awake filled, so it must come after it. Show requests no room list: the tiles draw
 * whatever list the lobby holds at that moment.
 */
#include "lobby/TRoom_Plane.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "lobby/TRoom_Button.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

namespace {

constexpr int kColumns = 6;
constexpr engine::Vec2 kTile{140, 84};
constexpr float kGap = 12;

} // namespace

TRoom_Plane* TRoom_Plane::Build(engine::GameObject& window) {
    engine::GameObject* panel = UiKit::Node(window, kObject_Name);
    UiKit::Stretch(*panel);
    UiKit::Picture(*panel, Names::Logo_Image, {-470, 120}, {260, 78}, "Lobby/Logo0", {0.7f, 0.5f, 0.1f, 1})
        ->preserveAspect = true;
    UiKit::Push_Button(*panel, Names::Join_Button, {-470, 0}, {240, 76}, UiKit::kOrange, "Join_Button_Text",
                       "快速加入", 28);
    UiKit::Push_Button(*panel, Names::Back_Button, {-470, -100}, {240, 76}, UiKit::kGray, "Back_Button_Text",
                       "返回", 28);
    engine::GameObject* grid = UiKit::Node(*panel, Names::Room_Group, {150, -60}, {960, 480});
    for (int k = 0; k < kRooms; ++k) {
        TRoom_Button* tile = TRoom_Button::Build(*grid, k);
        const int column = k % kColumns;
        const int row = k / kColumns;
        // Centres the block on zero: 2.5 is the middle of columns 0..5, and 2 the middle of rows
        // 0..4. Tile 0 lands at (-380, 192) and tile 29 at (380, -192). The 2 fits only the five
        // rows that 30 tiles in 6 columns make.
        tile->gameObject()->rectTransform()->anchoredPosition = {
            (column - (kColumns - 1) / 2.0f) * (kTile.x + kGap), (2 - row) * (kTile.y + kGap)};
    }
    // Added last, so that the children exist whenever Awake looks them up.
    return panel->AddComponent<TRoom_Plane>();
}

void TRoom_Plane::Awake() {
    engine::GameObject* self = gameObject();
    Join_Button = THelper::GetChild_Component<engine::Button>(self, Names::Join_Button, true);
    Back_Button = THelper::GetChild_Component<engine::Button>(self, Names::Back_Button, true);
    Logo_Image = THelper::GetChild_Component<engine::Image>(self, Names::Logo_Image, true);
    Room_Group = THelper::GetChild_GameObject(self, Names::Room_Group, true);
    for (int k = 0; k < kRooms; ++k)
        Room_Button_ary[k] =
            THelper::GetChild_Component<TRoom_Button>(Room_Group, "Room_Button" + std::to_string(k), true);
    // The order matters: Show picks a logo by its index in this list.
    for (int i = 0; i < 3; ++i)
        Logo_Sprite_List.push_back(engine::Resources::LoadSprite("Lobby/Logo" + std::to_string(i)));
}

void TRoom_Plane::Route_Clicks(std::function<void(engine::Component* sender)> handler) {
    auto route = [&handler](engine::Button* button, engine::Component* sender) {
        // Held weakly, so a click that comes after the sender is gone does nothing.
        engine::Weak<engine::Component> target(sender);
        button->onClick.AddListener([handler, target] {
            if (auto* t = target.get())
                handler(t);
        });
    };
    route(Join_Button, Join_Button);
    route(Back_Button, Back_Button);
    // The sender is the tile, not its button, so the handler can tell which room was clicked.
    for (TRoom_Button* tile : Room_Button_ary)
        route(tile->GetComponent<engine::Button>(), tile);
}

void TRoom_Plane::Show(int area_id) {
    engine::GameObject* self = gameObject();
    // Stays where the title window built it: above the area tiles, below the
    // talk button and its hint.
    self->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Area 3 takes sprite 2, area 2 sprite 1 and any other value sprite 0, which keeps the index
    // within the three sprites Awake loaded.
    const std::size_t logo = area_id == 3 ? 2 : area_id == 2 ? 1 : 0;
    Logo_Image->sprite = Logo_Sprite_List[logo];
    for (TRoom_Button* tile : Room_Button_ary)
        tile->Update_Room();
    self->SetActive(true);
}

void TRoom_Plane::Hiden() {
    gameObject()->SetActive(false);
}

bool TRoom_Plane::Is_Shown() const {
    return gameObject()->activeInHierarchy();
}
