#pragma once

#include "table/TPlayer_Card.h"

#include <array>

class TFeeling_Button;

// The card of another player at the table: picture, name, chips, the switch
// that mutes their voice messages on this device and the five emotes to
// throw at them.
class TPlayer_Window : public TWindow<TPlayer_Window, TPlayer_Card> {
public:
    static constexpr const char* kLookup_Name = "TPlayer_Window";
    static constexpr const char* kTemplate = "Windows/TPlayer_Window";
    static constexpr const char* kClass_Name = "TPlayer_Window";
    static constexpr int kThrown = 5;
    static constexpr int kComputer_Chips = 1000000;

    static void Build_Template(engine::GameObject& root);

    std::array<TFeeling_Button*, kThrown> ToFeeling_Button_ary{};

    void Show(int uid);
    int UId() const { return FUId; }

protected:
    void Awake() override;
    void Fill() override;
};
