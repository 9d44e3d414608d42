#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

#include <array>
#include <functional>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Image;
} // namespace engine
class TRoom_Button;

// The room panel: the 30 room tiles of the chosen area, a quick-join button,
// a back button and the area's logo. Every click goes to the handler the
// title window gives, with the clicked object.
class TRoom_Plane : public engine::Component {
public:
    static constexpr const char* kObject_Name = "TRoom_Plane";
    static constexpr int kRooms = 30;
    struct Names {
        static constexpr const char* Join_Button = "Join_Button";
        static constexpr const char* Back_Button = "Back_Button";
        static constexpr const char* Logo_Image = "Logo_Image";
        static constexpr const char* Room_Group = "Room_Group";
    };

    static TRoom_Plane* Build(engine::GameObject& window);

    engine::Button* Join_Button = nullptr;
    engine::Button* Back_Button = nullptr;
    std::array<TRoom_Button*, kRooms> Room_Button_ary{};
    engine::Image* Logo_Image = nullptr;
    engine::GameObject* Room_Group = nullptr;
    std::vector<engine::SpritePtr> Logo_Sprite_List;
    engine::AudioClipPtr Show_AudioClip;

    void Route_Clicks(std::function<void(engine::Component* sender)> handler);
    // Over the whole window, in front, with the area's logo and every tile
    // redrawn from the lobby's room list.
    void Show(int area_id);
    void Hiden();
    bool Is_Shown() const;

protected:
    void Awake() override;
};
