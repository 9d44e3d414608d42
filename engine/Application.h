#pragma once

#include <filesystem>
#include <functional>

namespace engine {

// What the program knows about where it runs: the persistent data folder,
// the screen, screen sleep and quitting. The app sets the data folder from
// --data-dir (or the platform's default) and the screen from its window;
// the headless defaults are a 1280 × 720 screen of 160 dpi.
class Application {
public:
    static const std::filesystem::path& PersistentDataPath();
    // Creates the folder when it does not exist.
    static void SetPersistentDataPath(std::filesystem::path folder);

    static int ScreenWidth();
    static int ScreenHeight();
    static float ScreenDpi();
    static void SetScreen(int width, int height, float dpi);

    // True: the screen never dims while the app runs (the table keeps it on).
    static void SetNeverSleep(bool never);
    static bool NeverSleep();

    // Asks the program to end after the current frame; runs the handler the
    // frame loop installed (none: only the flag is set).
    static void Quit();
    static bool QuitRequested();
    static void SetQuitHandler(std::function<void()> handler);
    // Clears the quit request (a test that quits more than once).
    static void ResetQuit();
};

} // namespace engine
