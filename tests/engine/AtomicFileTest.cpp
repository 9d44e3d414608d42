/*
 * Checks that a write either replaces the target whole or fails with a reason and leaves the old
 * content in place, and that picture files behave alike. Each test works in its own folder under
 * the system's temporary directory, named by process and test. Listing the folder after a write
 * shows whether a helper file was left behind.
 */
#include "engine/AtomicFile.h"
#include "engine/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AtomicFile;

class AtomicFileTest : public ::testing::Test {
protected:
    // The folder is only cleared, not made: each test creates the folders it needs, and one of
    // them relies on a missing folder.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tessaro_atomic_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives entries in no fixed order, so they are sorted before being
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeAndLeavesNothingElse) {
    fs::create_directories(dir / "cache");
    const fs::path file = dir / "cache" / "0123abcd";
    ASSERT_TRUE(AtomicFile::Write(file, std::string(100000, 'a')));
    ASSERT_TRUE(AtomicFile::Write(file, std::string_view("short")));
    EXPECT_EQ(Read(file), "short"); // no tail of the longer old file
    EXPECT_EQ(Names(dir / "cache"), std::vector<std::string>{"0123abcd"});
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    fs::create_directories(dir / "blocked" / "inside");
    std::string error;
    // Nothing can be renamed over a folder that holds something.
    EXPECT_FALSE(AtomicFile::Write(dir / "blocked", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "blocked" / "inside"));
    // The failed rename must also take its temporary file away, or a second name would be listed
    // here.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"blocked"});

    // A missing folder is not made: the caller chose where the file goes.
    error.clear();
    EXPECT_FALSE(AtomicFile::Write(dir / "no" / "file", std::string_view("new"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(AtomicFileTest, PictureFilesAreWrittenTheSameWay) {
    fs::create_directories(dir);
    engine::Texture t(2, 2);
    // The alpha bytes are 200 too, so the round trip also shows that partly transparent pixels
    // come back unchanged.
    std::fill(t.rgba.begin(), t.rgba.end(), std::uint8_t{200});
    const auto png = engine::ImageCodec::EncodePng(t);
    ASSERT_TRUE(engine::ImageCodec::WriteFile(dir / "picture", png));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"picture"});
    auto back = engine::ImageCodec::DecodeFile(dir / "picture");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, t.rgba);
}

} // namespace
