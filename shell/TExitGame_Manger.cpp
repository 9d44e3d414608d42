/*
 * Registers a scene builder that puts this component on the canvas, so the app quits only once
 * that scene is built and the component starts.
 */
#include "shell/TExitGame_Manger.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

void TExitGame_Manger::Register() {
    engine::SceneManager::Register(kScene, [](engine::GameObject& canvas) {
        engine::GameObject::Create("TExitGame_Manger", &canvas)->AddComponent<TExitGame_Manger>();
    });
}

void TExitGame_Manger::Start() {
    engine::Application::Quit();
}
