/*
 * Supplies the owner's data to the shared card, whose base handles opening, the speaker switch and
 * closing.
 */
#include "table/TPlayer_Owner_Window.h"

#include "profile/TProFile_Image.h"
#include "session/TUsers.h"
#include "shell/TFit_Text.h"

void TPlayer_Owner_Window::Build_Template(engine::GameObject& root) {
    Build_Card(root, {704, 360});
    root.AddComponent<TPlayer_Owner_Window>()->Show_AudioClip = Window_Show_Sound();
}

void TPlayer_Owner_Window::Awake() {
    TWindow::Awake();
    Look_Up_Card();
}

void TPlayer_Owner_Window::Show() {
    const TUser* owner = TUsers::Instance().Owner();
    // Without an owner the card still opens, for user 0.
    Open(owner ? owner->Id : 0);
}

void TPlayer_Owner_Window::Fill() {
    // Looked up afresh, since Fill runs later than Show; without an owner the old contents stay.
    const TUser* owner = TUsers::Instance().Owner();
    if (!owner)
        return;
    ProFile_Image->Show(*owner);
    TFit_Text::Set(*NickName_Text, owner->Shown_Name(), kName_Font);
    Chip_Text->text = std::to_string(owner->Chip);
}
