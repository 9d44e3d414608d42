/*
 * Builds the panel of area tiles and sends their clicks to one handler. Build makes the tiles
 * before it adds the component, because Awake finds them by name and hides them. Route_Clicks uses
 * the pointers Awake stored, so it has to come later. Show and Hiden switch the panel as a whole
 * and leave the state of the single tiles alone.
 */
#include "lobby/TLobby_Plane.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "lobby/TAreaPlayer_Button.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

TLobby_Plane* TLobby_Plane::Build(engine::GameObject& window) {
    engine::GameObject* panel = UiKit::Node(window, kObject_Name, {0, -80}, {1040, 400});
    TAreaPlayer_Button::Build(*panel, Names::NewPlayer_Button, -350, "Lobby/AreaTile1");
    TAreaPlayer_Button::Build(*panel, Names::ProPlayer_Button, 0, "Lobby/AreaTile2");
    TAreaPlayer_Button::Build(*panel, Names::RichPlayer_Button, 350, "Lobby/AreaTile3");
    return panel->AddComponent<TLobby_Plane>();
}

void TLobby_Plane::Awake() {
    engine::GameObject* self = gameObject();
    NewPlayer_Button = THelper::GetChild_Component<TAreaPlayer_Button>(self, Names::NewPlayer_Button, true);
    ProPlayer_Button = THelper::GetChild_Component<TAreaPlayer_Button>(self, Names::ProPlayer_Button, true);
    RichPlayer_Button = THelper::GetChild_Component<TAreaPlayer_Button>(self, Names::RichPlayer_Button, true);
    for (TAreaPlayer_Button* tile : {NewPlayer_Button, ProPlayer_Button, RichPlayer_Button})
        tile->Hiden();
}

// Listeners add up: a second call does not replace the first handler, and a click then reaches
// both.
void TLobby_Plane::Route_Clicks(std::function<void(TAreaPlayer_Button*)> handler) {
    for (TAreaPlayer_Button* tile : {NewPlayer_Button, ProPlayer_Button, RichPlayer_Button}) {
        // Each listener keeps its own copy of the handler and a weak reference to its tile, which
        // tells the handler which tile was clicked and skips one already destroyed.
        engine::Weak<TAreaPlayer_Button> target(tile);
        tile->GetComponent<engine::Button>()->onClick.AddListener([handler, target] {
            if (auto* t = target.get())
                handler(t);
        });
    }
}

void TLobby_Plane::Show() {
    gameObject()->SetActive(true);
}

void TLobby_Plane::Hiden() {
    gameObject()->SetActive(false);
}

bool TLobby_Plane::Is_Shown() const {
    // False as well when the panel is on but a parent is off.
    return gameObject()->activeInHierarchy();
}
