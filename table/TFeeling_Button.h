#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"

#include <optional>
#include <string>
#include <string_view>

// One emote button: an own emote of the picker ("Feeling_{n}_Button") or a
// thrown one of a player's card ("ToFeeling_{n}_Button"). Its number comes
// from its object name and its icon is one frame of the emote's folder.
class TFeeling_Button : public engine::Component {
public:
    static constexpr const char* kIcon_Image = "Icon_Image";

    // The object name of own (or thrown) emote button n.
    static std::string Button_Name(bool thrown, int n);
    // The emote number in a button name of that kind; none when it does not match.
    static std::optional<int> Parse_Index(bool thrown, std::string_view name);
    // The icon sprite path of emote n ("Feeling/NN/sMM" or "ToFeeling/NN/sMM").
    static std::string Icon_Path(bool thrown, int n);
    // Builds the button under `parent`.
    static TFeeling_Button* Add(engine::GameObject& parent, bool thrown, int n, engine::Vec2 position,
                                float size);

    engine::Button* Self_Button = nullptr;
    engine::Image* Icon_Image = nullptr;
    bool Thrown = false;
    int FIndex = -1;

protected:
    void Awake() override;
};
