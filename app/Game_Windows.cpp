#include "app/Game_Windows.h"

#include "chips/TFreeChip_Video.h"
#include "lobby/TTitle_Window.h"
#include "profile/TProFile_Window.h"
#include "shell/UiKit.h"
#include "voice/TUser_Chat_Voice_Panel.h"
#include "voice/TVoice_Button.h"
#include "voice/TVoice_Window.h"

namespace app {

void Game_Windows::Register() {
    TVoice_Window::Register_Template();
    TUser_Chat_Voice_Panel::Register_Template();
    TTitle_Window::Open_ProFile_Editor = &TProFile_Window::Show_For_Lobby;
    TTitle_Window::Free_Chip_Video = &TFreeChip_Video::Show_Free_Hints_Ads;
    TTitle_Window::Show_Chat_Voice = [](const TUser& user, const std::string& voice_url) {
        if (TUser_Chat_Voice_Panel* panel = TUser_Chat_Voice_Panel::Instance())
            panel->Show(user, voice_url);
    };
    TTitle_Window::Add_Talk_Button = [](engine::GameObject& root) {
        // In the bottom right corner of the screen, whatever its shape; its hint beside it, in the band
        // below the area tiles (above the button it lay over the rich players' tile).
        UiKit::Pin(*TVoice_Button::Add(root, "Talk_Button", TTitle_Window::kTalk_Button_Position,
                                       TVoice_Button::Hint_Place::Beside)
                        ->gameObject(),
                   {1, 0});
    };
}

} // namespace app
