#pragma once

#include "engine/Component.h"

#include <functional>

class TAreaPlayer_Button;

// The area panel: one tile for each of the three areas. A tile's click goes
// to the handler the title window gives; the tiles start hidden and are
// popped in one by one after the title data.
class TLobby_Plane : public engine::Component {
public:
    static constexpr const char* kObject_Name = "TLobby_Plane";
    struct Names {
        static constexpr const char* NewPlayer_Button = "NewPlayer_Button";
        static constexpr const char* ProPlayer_Button = "ProPlayer_Button";
        static constexpr const char* RichPlayer_Button = "RichPlayer_Button";
    };

    static TLobby_Plane* Build(engine::GameObject& window);

    TAreaPlayer_Button* NewPlayer_Button = nullptr;
    TAreaPlayer_Button* ProPlayer_Button = nullptr;
    TAreaPlayer_Button* RichPlayer_Button = nullptr;

    // Where a tile's click goes (the title window's OnClick_Lobby_Plane).
    void Route_Clicks(std::function<void(TAreaPlayer_Button*)> handler);
    void Show();
    void Hiden();
    bool Is_Shown() const;

protected:
    void Awake() override;
};
