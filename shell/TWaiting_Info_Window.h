#pragma once

#include "shell/TWindow.h"

// A plain overlay shown while the table waits for the round.
class TWaiting_Info_Window : public TWindow<TWaiting_Info_Window> {
public:
    static constexpr const char* kLookup_Name = "TWaiting_Info_Window";
    static constexpr const char* kTemplate = "Windows/TWaiting_Info_Window";
    static constexpr const char* kClass_Name = "TWaiting_Info_Window";

    static void Build_Template(engine::GameObject& root);

    void Show();
};
