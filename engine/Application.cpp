#include "engine/Application.h"

#include "engine/Debug.h"

#include <system_error>

namespace engine {

namespace {

struct State {
    std::filesystem::path data;
    int width = 1280;
    int height = 720;
    float dpi = 160.0f;
    bool never_sleep = false;
    bool quit = false;
    std::function<void()> quit_handler;
};

State& S() {
    static State s;
    return s;
}

} // namespace

const std::filesystem::path& Application::PersistentDataPath() {
    return S().data;
}

void Application::SetPersistentDataPath(std::filesystem::path folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        Debug::Log("Cannot create the data folder " + folder.string() + ": " + ec.message());
    S().data = std::move(folder);
}

int Application::ScreenWidth() {
    return S().width;
}
int Application::ScreenHeight() {
    return S().height;
}
float Application::ScreenDpi() {
    return S().dpi;
}

void Application::SetScreen(int width, int height, float dpi) {
    S().width = width;
    S().height = height;
    S().dpi = dpi;
}

void Application::SetNeverSleep(bool never) {
    S().never_sleep = never;
}
bool Application::NeverSleep() {
    return S().never_sleep;
}

void Application::Quit() {
    S().quit = true;
    if (S().quit_handler)
        S().quit_handler();
}

bool Application::QuitRequested() {
    return S().quit;
}
void Application::SetQuitHandler(std::function<void()> handler) {
    S().quit_handler = std::move(handler);
}
void Application::ResetQuit() {
    S().quit = false;
}

} // namespace engine
