#include "shell/TPlay_Game_Window.h"

#include "engine/Image.h"
#include "session/TClient.h"
#include "shell/UiKit.h"

void TPlay_Game_Window::Build_Template(engine::GameObject& root) {
    UiKit::Stretch(root);
    UiKit::Cover(root, Names::BackGround_Image, "BackGround/BackGround1.fw", {0.05f, 0.28f, 0.18f, 1});
    root.AddComponent<TPlay_Game_Window>();
}

void TPlay_Game_Window::Awake() {
    TWindow::Awake();
    BackGround_Image = Child_Component<engine::Image>(Names::BackGround_Image);
}

void TPlay_Game_Window::Show() {
    const int area = TClient::Instance().Area_Id;
    // The pictures are numbered 1 to 3; an area outside them keeps the first.
    if (auto sprite = engine::Resources::LoadSprite("BackGround/BackGround" + std::to_string(area) + ".fw"))
        BackGround_Image->sprite = sprite;
    Stretch_Below_Banner();
    // Behind the table it is the backdrop of (in front it would cover the desk).
    gameObject()->SetAsFirstSibling();
    gameObject()->SetActive(true);
}
