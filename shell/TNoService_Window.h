#pragma once

#include "shell/TDialog_Window.h"

// A notice dialog with an animated frame: its texts are written on the first
// frame after Show, and a button runs its callback and then closes the dialog.
class TNoService_Window : public TWindow<TNoService_Window, TOK_Cancel_Dialog> {
public:
    static constexpr const char* kLookup_Name = "TNoService_Window";
    static constexpr const char* kTemplate = "Windows/TNoService_Window";
    static constexpr const char* kClass_Name = "TNoService_Window";

    static void Build_Template(engine::GameObject& root);

    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback,
              const std::string& cancel_label, std::function<void()> cancel_callback);
    void Hide(bool tween) override { Hide_Frame(tween); }

protected:
    void Awake() override;
    void After_Click() override { Hide(true); }
};
