#pragma once

// The tessaro program run as a separate process with no display and no sound
// device, in a fresh temporary folder per test.

#include "engine/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace app_test {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string output;
};

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("tessaro-app-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void TearDown() override { fs::remove_all(folder); }

    // Runs the program with no display and no sound device; `env` adds
    // variables ("SDL_VIDEODRIVER=dummy").
    Outcome Run(const std::string& args, const std::string& env = "") {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env + " '" +
                                    std::string(TESSARO_APP) + "' --data-dir '" + (folder / "data").string() +
                                    "' " + args + " 2>&1";
        Outcome out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return out;
        }
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.output.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    // A frame worth looking at: the canvas's size and many colours (a
    // backdrop, texts, buttons), not one flat colour.
    static void ExpectDrawnFrame(const fs::path& png) {
        const auto frame = engine::ImageCodec::DecodeFile(png);
        ASSERT_TRUE(frame) << png;
        EXPECT_EQ(frame->width, 1280);
        EXPECT_EQ(frame->height, 720);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < frame->rgba.size(); i += 4) {
            colours.insert(static_cast<std::uint32_t>(frame->rgba[i]) << 16 | frame->rgba[i + 1] << 8 |
                           frame->rgba[i + 2]);
        }
        EXPECT_GT(colours.size(), 200u);
    }

    fs::path folder;
};

} // namespace app_test
