/*
 * Stores ints, floats and strings by key, saves them to a text file, opens it again and compares,
 * then repeats this with damaged files and with saves that must fail. The store is static, so its
 * contents and its path stay set between calls until the next Open replaces them. The fixture
 * gives each test a folder of its own and gathers the store's log lines. The number of those lines
 * is checked along with the values, because a normal run has to stay silent.
 */
#include "engine/PlayerPrefs.h"

#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // folders.
        FDir = std::filesystem::temp_directory_path() /
               ("tessaro_prefs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left. The folder is not
        // made again here, so a first Open without a Write before it meets a path that does not
        // exist.
        std::filesystem::remove_all(FDir);
        FFile = FDir / "data" / "prefs.txt";
        engine::Debug::SetSink([this](std::string_view line) { FLog.emplace_back(line); });
    }
    void TearDown() override {
        // The sink's lambda holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        engine::Debug::SetSink({});
        std::filesystem::remove_all(FDir);
    }

    void Write(const std::string& text) {
        std::filesystem::create_directories(FFile.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the next Open.
        std::ofstream(FFile, std::ios::binary) << text;
    }
    // The names in a folder: a save leaves no temporary file behind.
    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator promises no order, and the tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read() const {
        std::ifstream in(FFile, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path FDir;
    std::filesystem::path FFile;
    std::vector<std::string> FLog;
};

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndReopen) {
    PlayerPrefs::Open(FFile); // missing file and folder: an empty store, nothing logged
    EXPECT_FALSE(PlayerPrefs::HasKey("Language"));
    EXPECT_TRUE(FLog.empty());

    // Tab, newline and backslash have a meaning in the file format itself, so this key comes back
    // whole only if they are escaped on saving and restored on reading.
    const std::string awkward_key = "User_Voice\tDisabled\nFlag\\7 語音";
    const std::string awkward_text = "line one\nline\ttwo\r\\n 中文 \"quoted\"";
    PlayerPrefs::SetInt("Language", 1);
    PlayerPrefs::SetInt("Min", INT32_MIN);
    PlayerPrefs::SetFloat("Music_Volume", 0.1f);
    PlayerPrefs::SetString("Rate_Time", "1766400000");
    PlayerPrefs::SetString("Empty", "");
    PlayerPrefs::SetInt(awkward_key, 3);
    PlayerPrefs::SetString("Text", awkward_text);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(Names(FFile.parent_path()), std::vector<std::string>{"prefs.txt"});

    // Empties the store in memory without saving, so the values checked below can only come from
    // the file.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Open(FFile);
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Min"), INT32_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("Music_Volume"), 0.1f); // bit for bit
    EXPECT_EQ(PlayerPrefs::GetString("Rate_Time"), "1766400000");
    EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
    // A stored empty string counts as present, so the default is not used.
    EXPECT_EQ(PlayerPrefs::GetString("Empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetInt(awkward_key), 3);
    EXPECT_EQ(PlayerPrefs::GetString("Text"), awkward_text);
    EXPECT_TRUE(FLog.empty());
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::Open(FFile);
    PlayerPrefs::SetString("s", "12");
    PlayerPrefs::SetInt("i", 5);
    // The text "12" is not converted: a value answers only to the type it was set with.
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("none", 7), 7);
    PlayerPrefs::SetFloat("i", 1.5f); // a set replaces the type too
    EXPECT_EQ(PlayerPrefs::GetFloat("i"), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
}

TEST_F(PlayerPrefsTest, DeletionsAreSavedAndUnsavedChangesAreNot) {
    PlayerPrefs::Open(FFile);
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never there");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("c", 3); // not saved

    PlayerPrefs::Open(FFile);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));

    // An emptied store must still write a file, or the old "b" would come back on the next Open.
    PlayerPrefs::DeleteAll();
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Open(FFile);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, DamagedFileIsLoggedOnceAndReadAsEmpty) {
    // A header, one line per value (type letter, key and value, split by tabs), then "end" with
    // the number of values, here 2. The count lets a reader notice lost lines.
    const std::string good = "tessaro-prefs 1\ni\tLanguage\t1\ns\tBinding_Type\tGooglePlay\nend\t2\n";
    // The last line of the good text, "end\t2\n", has 6 characters. Cutting 7 therefore also takes
    // the line break before it, and cutting 2 leaves "end" and its tab without a count. The binary
    // case passes its length because its first byte is zero, which would end a plain C string at
    // once.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"other header", "prefs 2\ni\ta\t1\nend\t1\n"},
        {"cut short", good.substr(0, good.size() - 7)},
        {"cut inside the last line", good.substr(0, good.size() - 2)},
        {"count too small", "tessaro-prefs 1\ni\ta\t1\ni\tb\t2\nend\t1\n"},
        {"unknown type", "tessaro-prefs 1\nx\ta\t1\nend\t1\n"},
        {"int out of range", "tessaro-prefs 1\ni\ta\t99999999999\nend\t1\n"},
        {"int with junk", "tessaro-prefs 1\ni\ta\t12abc\nend\t1\n"},
        {"float with junk", "tessaro-prefs 1\nf\ta\t0.5.5\nend\t1\n"},
        {"bad escape", "tessaro-prefs 1\ns\ta\tend\\q\nend\t1\n"},
        {"missing field", "tessaro-prefs 1\ns\ta\nend\t1\n"},
        {"repeated key", "tessaro-prefs 1\ni\ta\t1\ni\ta\t2\nend\t2\n"},
        {"text after the end", good + "i\tz\t1\n"},
        {"binary junk", std::string("\x00\xff\xfe\x01garbage\n", 12)},
    };
    for (const auto& c : cases) {
        Write(c.text);
        FLog.clear();
        // Open has to drop what is in memory even when the file cannot be read.
        PlayerPrefs::SetInt("left over", 1);
        PlayerPrefs::Open(FFile);
        EXPECT_FALSE(PlayerPrefs::HasKey("Language")) << c.name;
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << c.name;
        EXPECT_FALSE(PlayerPrefs::HasKey("left over")) << c.name;
        ASSERT_EQ(FLog.size(), 1u) << c.name;
        EXPECT_NE(FLog[0].find("damaged"), std::string::npos) << FLog[0];
    }

    // The good file reads, and a store opened on a damaged file saves a good one.
    Write(good);
    FLog.clear();
    PlayerPrefs::Open(FFile);
    EXPECT_EQ(PlayerPrefs::GetString("Binding_Type"), "GooglePlay");
    Write("junk");
    PlayerPrefs::Open(FFile);
    PlayerPrefs::SetInt("Language", 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Open(FFile);
    EXPECT_EQ(PlayerPrefs::GetInt("Language", -1), 0);
    // Three opens since the log was cleared, and only the one on "junk" adds a line.
    EXPECT_EQ(FLog.size(), 1u);
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsTheOldFile) {
    PlayerPrefs::Open(FFile);
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string before = Read();

    // A leftover temporary file of a save that died does not disturb anything.
    std::ofstream(FFile.string() + ".tmp") << "half a file";
    PlayerPrefs::Open(FFile);
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);

    // The rename cannot replace a folder: the save fails, says so, and the
    // temporary file is gone.
    const auto blocked = FDir / "blocked";
    // The folder has something in it, so a rename cannot take its place as it might with an empty
    // one.
    std::filesystem::create_directories(blocked / "inside");
    PlayerPrefs::Open(blocked);
    PlayerPrefs::SetInt("x", 1);
    FLog.clear();
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(FLog.size(), 1u);
    // The target's parent is FDir, so a temporary file left beside the target would show up in
    // this list.
    EXPECT_EQ(Names(FDir), (std::vector<std::string>{"blocked", "data"}));
    EXPECT_TRUE(std::filesystem::exists(blocked / "inside"));

    // A folder that cannot be made (a file stands in its way).
    PlayerPrefs::Open(FFile / "under a file" / "prefs.txt");
    FLog.clear();
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(FLog.size(), 1u);
    EXPECT_EQ(Read(), before);
}

} // namespace
