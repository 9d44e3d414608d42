/*
 * Adds the throwable emotes to the shared card and fills it for either a known user or a computer
 * player. A pick sends the emote to the user given to Show and closes the card.
 */
#include "table/TPlayer_Window.h"

#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/TFit_Text.h"
#include "table/TFeeling_Button.h"
#include "table/TTessaro_Player.h"

void TPlayer_Window::Build_Template(engine::GameObject& root) {
    engine::GameObject& border = Build_Card(root, {704, 440});
    // Five buttons 100 wide at x = -240, -120, 0, 120 and 240, leaving gaps of 20.
    for (int n = 0; n < kThrown; ++n)
        TFeeling_Button::Add(border, true, n, {-240.0f + 120 * static_cast<float>(n), -30}, 100);
    root.AddComponent<TPlayer_Window>()->Show_AudioClip = Window_Show_Sound();
}

void TPlayer_Window::Awake() {
    TWindow::Awake();
    Look_Up_Card();
    engine::Weak<TPlayer_Window> self(this);
    for (int n = 0; n < kThrown; ++n) {
        auto* button = Child_Component<TFeeling_Button>(TFeeling_Button::Button_Name(true, n));
        ToFeeling_Button_ary[static_cast<std::size_t>(n)] = button;
        button->Self_Button->onClick.AddListener([self, button] {
            // The window is tested first, because `button` is a plain pointer to its child; a
            // negative index means there is no emote to send.
            if (!self || button->FIndex < 0)
                return;
            TClient::Instance().Req_Chat_ToFeeling(self->FUId, button->FIndex);
            self->Hide(true);
        });
    }
}

void TPlayer_Window::Show(int uid) {
    Open(uid);
}

void TPlayer_Window::Fill() {
    // A positive id that the user list lacks is also shown as a computer player.
    const TUser* user = FUId > 0 ? TUsers::Instance().Get(FUId) : nullptr;
    if (user) {
        ProFile_Image->Show(*user);
        TFit_Text::Set(*NickName_Text, user->Shown_Name(), kName_Font);
        Chip_Text->text = std::to_string(user->Chip);
        return;
    }
    ProFile_Image->Show(0, 0, "");
    TFit_Text::Set(*NickName_Text, TTessaro_Player::kComputer_Name, kName_Font);
    Chip_Text->text = THelper::Print_KM_Number(kComputer_Chips);
}
