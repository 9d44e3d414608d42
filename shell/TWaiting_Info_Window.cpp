#include "shell/TWaiting_Info_Window.h"

void TWaiting_Info_Window::Show() {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
}
