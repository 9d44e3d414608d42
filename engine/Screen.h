#pragma once

namespace engine {

// The device screen: size in pixels and dots per inch. The backend sets them
// (the headless one from the test, 1280 x 720 at 160 dpi until told
// otherwise); the active scene's canvas takes the screen's aspect whenever
// they change (SceneManager::FitCanvas).
class Screen {
public:
    static constexpr int kReferenceWidth = 1280;
    static constexpr int kReferenceHeight = 720;
    // Values of sleepTimeout.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    static int width();
    static int height();
    static float dpi();
    static void Set(int width, int height, float dpi);

    // Screen-sleep control: kNeverSleep keeps the screen on.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    static void Reset();
};

} // namespace engine
