/*
 * Registers the shell's window templates by calling Register_Template on each class listed; a new
 * shell window needs its own include and line here to be registered along with them.
 */
#include "shell/TShell_Templates.h"

#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TWaiting_Info_Window.h"

void TShell_Templates::Register() {
    TMessage_Window::Register_Template();
    TNoService_Window::Register_Template();
    TDiscount_Window::Register_Template();
    TBusy_Window::Register_Template();
    TWaiting_Info_Window::Register_Template();
    TFader_Image::Register_Template();
    TOptions_Window::Register_Template();
}
