// The window's size and state kept in the preference store between runs.

#include "engine/WindowSettings.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using engine::PlayerPrefs;
using engine::WindowSettings;

// Gives each test an empty preference store in its own folder and collects the log lines. The
// process id in the path keeps test processes running side by side from sharing a file.
class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() / ("tessaro_window_" + std::to_string(::getpid())) /
                "prefs.txt";
        std::filesystem::remove_all(file_.parent_path());
        PlayerPrefs::Open(file_);
        PlayerPrefs::DeleteAll();
        engine::Debug::SetSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before log_ goes away.
        engine::Debug::SetSink({});
        PlayerPrefs::DeleteAll();
        std::filesystem::remove_all(file_.parent_path());
    }

    std::filesystem::path file_;
    std::vector<std::string> log_;
};

TEST_F(WindowSettingsTest, SizeAndStateComeBackInTheNextRun) {
    EXPECT_FALSE(WindowSettings::Load()) << "nothing stored: the defaults";
    WindowSettings s;
    s.width = 1600;
    s.height = 900;
    s.maximized = true;
    s.fullscreen = true;
    s.Save();
    ASSERT_TRUE(PlayerPrefs::Save());
    // Emptying the store in memory after the save means that the values read back below can come
    // from the file alone.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Open(file_); // the next run reads the file
    const auto back = WindowSettings::Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 1600);
    EXPECT_EQ(back->height, 900);
    EXPECT_TRUE(back->maximized);
    EXPECT_TRUE(back->fullscreen);
    // Neither a missing size nor a valid one is worth a log line.
    EXPECT_TRUE(log_.empty());
}

TEST_F(WindowSettingsTest, AStoredSizeNoWindowCanHaveIsIgnored) {
    // Stores one pair of sides and loads it. The store is emptied first so that a side from the
    // previous case cannot stand in for a missing one. The fullscreen flag is set each time, which
    // shows that a bad size rejects the whole record, not just the size.
    const auto stored = [](auto width, auto height) {
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Window_Fullscreen", 1);
        // The width may be an int or a string literal; if constexpr is needed because the setter
        // for the other type would not compile.
        if constexpr (std::is_same_v<decltype(width), int>) {
            PlayerPrefs::SetInt("Window_Width", width);
        } else {
            PlayerPrefs::SetString("Window_Width", width);
        }
        // A height of 0 means that the key is left out, not that 0 is stored.
        if (height > 0) {
            PlayerPrefs::SetInt("Window_Height", height);
        }
        return WindowSettings::Load();
    };
    EXPECT_TRUE(stored(64, 8192)) << "the smallest and the largest sides are windows";
    // Both limits are inclusive, so 63 and 8193 are the nearest values that fail; zero, a negative
    // and a very large side are tried as well.
    for (const auto& [width, height] : {std::pair{0, 720}, std::pair{-1280, 720}, std::pair{1280, 63},
                                        std::pair{100000, 720}, std::pair{1280, 8193}}) {
        EXPECT_FALSE(stored(width, height)) << width << " x " << height;
    }
    EXPECT_FALSE(stored("1280", 720)) << "a side stored as text";
    EXPECT_FALSE(stored(1280, 0)) << "one side missing";
    EXPECT_FALSE(log_.empty()) << "a size out of range is logged";
}

TEST_F(WindowSettingsTest, FittingKeepsTheShapeAndStaysWithinTheDisplay) {
    struct Case {
        int width, height;  // stored
        int area_w, area_h; // the display's usable area
        int want_w, want_h;
    };
    // The smaller of the two ratios sets the scale. For 2560x1440 in 1920x1040 they are 0.75 and
    // 0.722, so the width becomes 1848.9, rounded to 1849. A window that fits is not enlarged. In
    // the last case 1080 / 8000 would make the width 54, so the minimum of 64 wins over the shape.
    for (const Case c : {Case{1280, 720, 1920, 1080, 1280, 720},   // fits: as stored
                         Case{2560, 1440, 1920, 1040, 1849, 1040}, // too tall: shrunk, same shape
                         Case{3000, 700, 1920, 1080, 1920, 448},   // too wide
                         Case{1280, 720, 0, 0, 1280, 720},         // no display known
                         Case{400, 8000, 1920, 1080, 64, 1080}}) { // a side never under the minimum
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.area_w) + "x" + std::to_string(c.area_h));
        WindowSettings s;
        s.width = c.width;
        s.height = c.height;
        s.maximized = true;
        const WindowSettings fitted = s.FittedTo(c.area_w, c.area_h);
        EXPECT_EQ(fitted.width, c.want_w);
        EXPECT_EQ(fitted.height, c.want_h);
        EXPECT_TRUE(fitted.maximized);
    }
}

} // namespace
