/*
 * Puts the title scene together. Register makes the scene known by name, and Build fills the
 * canvas it is given: listener and background first, then the windows and buttons, and last the
 * controller object that works on them.
 */
#include "lobby/TTitle_Scene.h"

#include "engine/AudioListener.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TTitle_Client.h"
#include "lobby/TTitle_Manger.h"
#include "lobby/TTitle_Window.h"
#include "shell/TAD_Image.h"
#include "shell/THowToPlay_Window.h"
#include "shell/TLogin_Window.h"
#include "shell/TMoreGame_Button.h"
#include "shell/TRate_Button.h"
#include "shell/TShell_Templates.h"
#include "shell/UiKit.h"

using engine::GameObject;

void TTitle_Scene::Register() {
    // The lobby's client takes its messages from the first frame on.
    TTitle_Client::Instance();
    TShell_Templates::Register();
    TLeaderBoard_Window::Register_Templates();
    engine::SceneManager::Register(kScene, &Build);
}

void TTitle_Scene::Build(GameObject& canvas) {
    canvas.AddComponent<engine::AudioListener>();
    UiKit::Cover(canvas, "BackGround_Image", "BackGround/BackGround1.fw", {0.32f, 0.08f, 0.06f, 1});

    TTitle_Window::Build(canvas);
    THowToPlay_Window::Build(canvas);
    TMoreGame_Button::Build(canvas);
    TRate_Button::Build(canvas);
    // The controller does not exist yet when this window is built, so the buttons look it up at
    // each click. A click that finds no controller does nothing.
    TLogin_Window::Build(
        canvas,
        [] {
            if (TTitle_Manger* controller = TTitle_Manger::Instance())
                controller->OnGooglePlay_Login();
        },
        [] {
            if (TTitle_Manger* controller = TTitle_Manger::Instance())
                controller->OnGuest_Login();
        });
    TAD_Image::Build(canvas);

    GameObject* manager = GameObject::Create(TTitle_Manger::kObject_Name, &canvas);
    // The click sound is assigned after AddComponent has returned, so code that runs inside that
    // call does not see it yet.
    manager->AddComponent<TTitle_Manger>()->Click_AudioClip = engine::Resources::LoadAudioClip("Sound/Click");
}
