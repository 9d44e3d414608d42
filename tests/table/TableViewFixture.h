#pragma once

#include "support/LogCapture.h"

#include "engine/AudioListener.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/headless/HeadlessAudioDevice.h"
#include "shell/THelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh headless scene for the table's views: an empty preference store in
// a temporary folder, a recording sound device and a listener on the canvas.
class TableViewTest : public ::testing::Test {
protected:
    using Headless = engine::headless::Headless;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tessaro-table-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::PlayerPrefs::Open(folder / "prefs");
        Headless::Reset();
        THelper::Reset_Sound_State();
        sounds = &engine::HeadlessAudioDevice::Install();
        Canvas().AddComponent<engine::AudioListener>();
    }
    void TearDown() override {
        Headless::Reset();
        std::filesystem::remove_all(folder);
    }

    static engine::GameObject& Canvas() { return *engine::SceneManager::Active().Canvas(); }
    // The names of the clips played so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> clips;
        for (const auto& play : sounds->Plays())
            clips.push_back(play.clip);
        return clips;
    }

    std::filesystem::path folder;
    engine::HeadlessAudioDevice* sounds = nullptr;
    test_support::LogCapture log;
};
