/*
 * Carries the shared mechanics of a two-button dialog. Look_Up has to run first, since writing the
 * texts and handling a click both use the pointers it finds. Store only records the texts and
 * actions and raises FUpdate_Flag; the next Update writes them to the labels, while a click reads
 * the stored action directly.
 */
#include "shell/TDialog_Window.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Resources.h"

void TDialog_Window::Look_Up(const Button_Spec& first, const Button_Spec& second, bool border) {
    FFirst.Button = Child_Component<engine::Button>(first.button);
    FFirst.Text = Child_Component<engine::Text>(first.text);
    FSecond.Button = Child_Component<engine::Button>(second.button);
    FSecond.Text = Child_Component<engine::Text>(second.text);
    Message_Text = Child_Component<engine::Text>(Names::Message_Text);
    // Stays null unless asked for; Hide_Frame passes it to Scale_Out, so a dialog that closes with
    // a tween needs it.
    if (border)
        Border_Object = Child(Names::Border_Object);
    // The listeners hold the window weakly, so a click that comes after the window is gone does
    // nothing.
    engine::Weak<TDialog_Window> self(this);
    for (engine::Button* button : {FFirst.Button, FSecond.Button}) {
        button->onClick.AddListener([self, button] {
            if (auto* window = self.get())
                window->ButtonOnClick(button);
        });
    }
}

void TDialog_Window::Store(const std::string& message, const std::string& first_label,
                           std::function<void()> first_callback, const std::string& second_label,
                           std::function<void()> second_callback) {
    FMessage = message;
    FFirst.Label = first_label;
    FFirst.Callback = std::move(first_callback);
    FSecond.Label = second_label;
    FSecond.Callback = std::move(second_callback);
    // Several calls before the next Update leave only the last one's texts to be written.
    FUpdate_Flag = true;
}

void TDialog_Window::Write_Texts() {
    Message_Text->text = FMessage;
    for (TButton_Slot* slot : {&FFirst, &FSecond}) {
        slot->Text->text = slot->Label;
        slot->Button->gameObject()->SetActive(!slot->Label.empty());
    }
    // Must follow the loop, because the row is centred from the buttons that are still active.
    Relayout_Button_Group();
}

void TDialog_Window::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Write_Texts();
}

void TDialog_Window::ButtonOnClick(engine::Button* button) {
    // A copy: the action may Show the dialog again and replace it.
    std::function<void()> callback = button == FFirst.Button    ? FFirst.Callback
                                     : button == FSecond.Button ? FSecond.Callback
                                                                : nullptr;
    // Calling an empty std::function would throw, so a button without an action skips this step.
    // After_Click still runs, so such a button can still close a dialog that closes itself.
    if (callback)
        callback();
    After_Click();
}

void TDialog_Window::Hide_Frame(bool tween) {
    if (tween)
        Scale_Out(Border_Object, 0.25f, engine::Ease::ExponentialOut);
    else
        gameObject()->SetActive(false);
}

void TDialog_Window::Build_Dialog(engine::GameObject& root, const Frame_Look& look, const Button_Spec& first,
                                  const Button_Spec& second) {
    UiKit::Stretch(root);
    // The message and the button row are made under the frame, so scaling Border_Object carries
    // them along. The child names come from the same specs that Look_Up searches by, so a dialog
    // must pass the same pair to both.
    engine::GameObject& border =
        *UiKit::Picture(root, Names::Border_Object, {0, 0}, look.size, look.frame, UiKit::kFrame_Stand_In)
             ->gameObject();
    UiKit::Label(border, Names::Message_Text, {0, look.message_y}, look.message_size, 30, UiKit::kInk);
    engine::GameObject& row = *UiKit::Button_Row(border, {0, look.buttons_y}, {600, 80});
    for (const Button_Spec* b : {&first, &second})
        UiKit::Push_Button(row, b->button, {0, 0}, {200, 64}, b->look, b->text);
}

engine::AudioClipPtr TDialog_Window::Window_Show_Sound() {
    return engine::Resources::LoadAudioClip("Sound/WindowShow");
}
