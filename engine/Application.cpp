/*
 * Keeps the data folder, the quit flag and the quit handler in one static record. Quit sets the
 * flag before it calls the handler, so the handler already sees QuitRequested as true.
 */
#include "engine/Application.h"

#include "engine/Debug.h"

#include <system_error>

namespace engine {

namespace {

struct State {
    std::filesystem::path data;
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
    // A failure is only logged; the path is stored all the same.
    if (ec)
        Debug::Log("Cannot create the data folder " + folder.string() + ": " + ec.message());
    S().data = std::move(folder);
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
    // The installed handler stays in place.
    S().quit = false;
}

} // namespace engine
