#pragma once

#include "table/TPlayer_Card.h"

// The signed-in player's own card at the table: picture, name, chips and the
// switch that decides whether their own voice messages play back here.
class TPlayer_Owner_Window : public TWindow<TPlayer_Owner_Window, TPlayer_Card> {
public:
    static constexpr const char* kLookup_Name = "TPlayer_Owner_Window";
    static constexpr const char* kTemplate = "Windows/TPlayer_Owner_Window";
    static constexpr const char* kClass_Name = "TPlayer_Owner_Window";

    static void Build_Template(engine::GameObject& root);

    void Show();

protected:
    void Awake() override;
    void Fill() override;
};
