#pragma once

#include <filesystem>
#include <functional>

namespace engine {

// The persistent data folder and quitting. The app sets the data folder from
// --data-dir (or the platform's default). The screen is engine/Screen.h.
class Application {
public:
    static const std::filesystem::path& PersistentDataPath();
    // Creates the folder when it does not exist.
    static void SetPersistentDataPath(std::filesystem::path folder);

    // Asks the program to end after the current frame; runs the handler the
    // frame loop installed (none: only the flag is set).
    static void Quit();
    static bool QuitRequested();
    static void SetQuitHandler(std::function<void()> handler);
    // Clears the quit request (a test that quits more than once).
    static void ResetQuit();
};

} // namespace engine
