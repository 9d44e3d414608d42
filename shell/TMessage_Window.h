#pragma once

#include "engine/Image.h"
#include "shell/TDialog_Window.h"

// The general question and message dialog. Its buttons run their callbacks
// and nothing else: callers close it with Off inside their callbacks, and a
// button without a callback leaves it open. The back key clicks Cancel.
class TMessage_Window : public TWindow<TMessage_Window, TOK_Cancel_Dialog> {
public:
    static constexpr const char* kLookup_Name = "Message_Window";
    static constexpr const char* kTemplate = "Windows/TMessage_Window";
    static constexpr const char* kClass_Name = "TMessage_Window";

    static void Build_Template(engine::GameObject& root);

    // Writes the texts at once (no deferred refresh) and darkens the backdrop over 0.25 s.
    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback,
              const std::string& cancel_label, std::function<void()> cancel_callback);

    float Action_Time0() const { return FAction_Time0; }
    float Action_Time1() const { return FAction_Time1; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Image* FSelf_Image = nullptr;
    float FAction_Time0 = 0;
    float FAction_Time1 = 0;
};
