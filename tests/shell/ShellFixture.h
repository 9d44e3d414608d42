/*
 * Gives each shell test a clean engine: SetUp clears what an earlier test may have left and
 * installs the recording backends, the test drives the engine through H, and TearDown drops the
 * engine state and the folder. What the shell played is read back through the sounds and music
 * pointers.
 */
#pragma once

#include "engine/Ads.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "engine/headless/HeadlessMusicPlayer.h"
#include "shell/THelper.h"
#include "shell/TShell_Templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// A fresh headless engine with the shell's templates, an empty preference
// store in a temporary folder, recording sound backends and no banner.
class ShellTest : public ::testing::Test {
protected:
    using H = engine::headless::Headless;

    void SetUp() override {
        // The process id and the test's name keep the folders of test programs running side by
        // side apart.
        folder = std::filesystem::temp_directory_path() /
                 ("tessaro-shell-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that never reached TearDown can leave a folder under a reused process id, and its
        // stored settings would hide the defaults.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::PlayerPrefs::Open(folder / "prefs");
        H::Reset();
        TShell_Templates::Register();
        THelper::Reset_Sound_State();
        THelper::Hide_Banner();
        engine::Ads::Reset();
        sounds = &engine::HeadlessAudioDevice::Install();
        music = &engine::HeadlessMusicPlayer::Install();
    }

    void TearDown() override {
        THelper::Hide_Banner();
        H::Reset();
        std::filesystem::remove_all(folder);
    }

    engine::GameObject* Canvas() { return engine::SceneManager::Active().Canvas(); }

    // Children of "Canvas" with that name, active or not.
    int Count_Under_Canvas(std::string_view name) {
        int n = 0;
        // Each comparison adds 0 or 1; only direct children are looked at.
        for (std::size_t i = 0; i < Canvas()->childCount(); ++i)
            n += Canvas()->GetChild(i)->name() == name;
        return n;
    }

    std::filesystem::path folder;
    engine::HeadlessAudioDevice* sounds = nullptr;
    engine::HeadlessMusicPlayer* music = nullptr;
};
