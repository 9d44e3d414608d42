#pragma once

#include "engine/BackKeyHandler.h"
#include "shell/TWindow.h"
#include "shell/UiKit.h"

#include <functional>
#include <string>

// The two-button dialogs: a message above a row of two buttons, each with a
// label and an action, on a frame. It keeps the lookups, the stored texts
// and actions, the "write the texts next frame" step and the button handler;
// each dialog says when it writes its texts, how it opens and what a click
// does after the button's action. While open, a dialog takes the back key
// from what lies under it (the message dialog acts on it, the others let it go).
class TDialog_Window : public TWindow_Base, public engine::BackKeyHandler {
public:
    struct Names : TWindow_Base::Names {
        static constexpr const char* Message_Text = "Message_Text";
    };

    // One dialog button of a template: its child names and its look.
    struct Button_Spec {
        const char* button;
        const char* text;
        const UiKit::Button_Look& look;
    };
    // A frame picture at its own proportions (so its rounded corners stay
    // round), with the message and the button row placed on it.
    struct Frame_Look {
        const char* frame;
        engine::Vec2 size;
        float message_y;
        engine::Vec2 message_size;
        float buttons_y;
    };
    static constexpr Frame_Look kDialog{"UI/Dialog", {704, 440}, 50, {600, 200}, -124};
    static constexpr Frame_Look kSmall_Dialog{"UI/Dialog_Small", {598, 338}, 44, {520, 150}, -88};

    engine::Text* Message_Text = nullptr;
    engine::GameObject* Border_Object = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    // The button's action when it has one, then what the dialog does after a click.
    void ButtonOnClick(engine::Button* button);

protected:
    struct TButton_Slot {
        engine::Button* Button = nullptr;
        engine::Text* Text = nullptr;
        std::string Label;
        std::function<void()> Callback;
    };

    // The message, the two buttons with their labels (and the frame when
    // `border`); the buttons are connected to ButtonOnClick.
    void Look_Up(const Button_Spec& first, const Button_Spec& second, bool border);
    // Keeps what Show was given and marks the texts for the next frame.
    void Store(const std::string& message, const std::string& first_label,
               std::function<void()> first_callback, const std::string& second_label,
               std::function<void()> second_callback);
    // Writes the message and the labels, shows each button only when its
    // label is not empty, and lays the "Button_Group" row out again so that
    // the remaining buttons are centred.
    void Write_Texts();
    // The deferred texts, once, on the first frame after Show.
    void Update() override;
    // After a button's action: nothing, unless the dialog closes itself.
    virtual void After_Click() {}
    // At once, or the frame scales to 0 over 0.25 s and then the dialog goes.
    void Hide_Frame(bool tween);

    // The template: the frame "Border_Object" with the message and the row
    // of the two buttons, stretched over the window.
    static void Build_Dialog(engine::GameObject& root, const Frame_Look& look, const Button_Spec& first,
                             const Button_Spec& second);
    // The sound the dialogs play as they open.
    static engine::AudioClipPtr Window_Show_Sound();

    TButton_Slot FFirst;
    TButton_Slot FSecond;
    std::string FMessage;
    bool FUpdate_Flag = false;
};

// A dialog whose buttons are OK and Cancel.
class TOK_Cancel_Dialog : public TDialog_Window {
public:
    struct Names : TDialog_Window::Names {
        static constexpr const char* OK_Button = "OK_Button";
        static constexpr const char* OK_Button_Text = "OK_Button_Text";
        static constexpr const char* Cancel_Button = "Cancel_Button";
        static constexpr const char* Cancel_Button_Text = "Cancel_Button_Text";
    };
    static constexpr Button_Spec kOK{Names::OK_Button, Names::OK_Button_Text, UiKit::kOrange};
    static constexpr Button_Spec kCancel{Names::Cancel_Button, Names::Cancel_Button_Text, UiKit::kGray};

    engine::Button*& OK_Button = FFirst.Button;
    engine::Text*& OK_Button_Text = FFirst.Text;
    engine::Button*& Cancel_Button = FSecond.Button;
    engine::Text*& Cancel_Button_Text = FSecond.Text;
};
