#include "shell/IniFile.h"

#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

const char* kText = "stray=before any section\n"
                    "# a comment\n"
                    "   # an indented comment\n"
                    "\n"
                    "[RandomName]\r\n"
                    "Min_Name_Len=2\n"
                    "Max_Name_Len = 3x\n"
                    "Name0_0 = 小 美\n"
                    "first second=value\n"
                    "Flag\n"
                    "Empty=\n"
                    "Ratio=+0.5\n"
                    "On= TRUE \n"
                    "[ Other ]\n"
                    "A=1\n"
                    "[randomname]\n"
                    "Extra=merged\n"
                    "min_name_len=4\n";

} // namespace

TEST(IniFile, ReadsKeysAsWritten) {
    IniFile ini;
    ini.LoadText(kText);
    ASSERT_EQ(ini.Sections().size(), 2u); // "RandomName" twice (any case) is one section
    EXPECT_FALSE(ini.GetSection("stray"));

    const struct {
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"Min_Name_Len", "4"},   // a later line of a merged section replaces the value
        {"Max_Name_Len", " 3x"}, // the value keeps the space after "="
        {"Name0_0", " 小 美"},   // ... and everything after it
        {"first", "value"},      // two words before "=": the first is the key
        {"Flag", std::nullopt},  // no "=": a key without a value, not the default
        {"Empty", ""},           //
        {"Extra", "merged"},     //
        {"EXTRA", "merged"},     // names ignore case
        {"missing", "default"},  //
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetValue_AsString("randomNAME", c.key, "default"), c.value) << c.key;
    EXPECT_EQ(ini.GetValue_AsString("Other", "A", "d"), "1"); // the header's name is trimmed
    EXPECT_EQ(ini.GetValue_AsString("Nowhere", "A", "d"), "d");
}

TEST(IniFile, TypedLookups) {
    IniFile ini;
    ini.LoadText(kText);
    EXPECT_EQ(ini.GetValue_AsInt("RandomName", "Min_Name_Len", 1), 4);
    EXPECT_EQ(ini.GetValue_AsInt("RandomName", "Max_Name_Len", 1), 1); // "3x": a letter after the digits
    EXPECT_EQ(ini.GetValue_AsInt("RandomName", "Flag", 7), 7);         // no value
    EXPECT_EQ(ini.GetValue_AsInt("RandomName", "Empty", 7), 7);
    EXPECT_EQ(ini.GetValue_AsInt("Other", "A", 7), 1);
    EXPECT_FLOAT_EQ(ini.GetValue_AsFloat("RandomName", "Ratio", 9.0f), 0.5f);
    EXPECT_FLOAT_EQ(ini.GetValue_AsFloat("RandomName", "first", 9.0f), 9.0f);
    EXPECT_TRUE(ini.GetValue_AsBool("RandomName", "On", false));
    EXPECT_TRUE(ini.GetValue_AsBool("RandomName", "first", true));
    EXPECT_FALSE(ini.GetValue_AsBool("RandomName", "missing", false));
}

TEST(IniFile, EditingRenamingAndSaving) {
    IniFile ini;
    EXPECT_FALSE(ini.SetKeyValue("Sec", "  ", "x"));
    EXPECT_TRUE(ini.SetKeyValue("Sec", "K", "v"));
    EXPECT_TRUE(ini.SetKeyValue("Sec", "Blank", ""));
    ini.GetSection("Sec")->AddKey("NoValue");
    EXPECT_TRUE(ini.SetKeyValue("Tab", "K", "w"));

    EXPECT_FALSE(ini.RenameSection("Sec", "tab")); // taken by "Tab" (any case)
    EXPECT_FALSE(ini.RenameSection("Sec", " "));
    EXPECT_FALSE(ini.RenameSection("Missing", "New"));
    EXPECT_TRUE(ini.RenameSection("Sec", "sec")); // its own name in another case is fine
    EXPECT_EQ(ini.GetSection("Sec")->Name(), "sec");
    EXPECT_FALSE(ini.RenameKey("sec", "K", "blank"));
    EXPECT_TRUE(ini.RenameKey("sec", "K", "Key"));
    EXPECT_EQ(ini.GetValue_AsString("sec", "key", std::nullopt), "v");
    EXPECT_FALSE(ini.GetSection("sec")->GetKey("K"));

    EXPECT_EQ(ini.ToText(), "[sec]\nBlank\nKey=v\nNoValue=\n[Tab]\nK=w\n");

    const auto file = std::filesystem::temp_directory_path() / ("tessaro-ini-" + std::to_string(::getpid()));
    ASSERT_TRUE(ini.Save(file));
    IniFile back;
    ASSERT_TRUE(back.Load(file));
    // Written and read back, an empty value and an absent one trade places:
    // "Blank" reads as a key without value, "NoValue=" as an empty value.
    EXPECT_EQ(back.ToText(), "[sec]\nBlank=\nKey=v\nNoValue\n[Tab]\nK=w\n");
    EXPECT_TRUE(back.Load(file, true)); // merging the same file changes nothing
    EXPECT_EQ(back.Sections().size(), 2u);
    std::filesystem::remove(file);
    EXPECT_FALSE(back.Load(file));

    EXPECT_TRUE(ini.RemoveSection("Tab"));
    EXPECT_FALSE(ini.RemoveSection("Tab"));
    EXPECT_TRUE(ini.GetSection("sec")->RemoveKey("blank"));
    EXPECT_EQ(ini.ToText(), "[sec]\nKey=v\nNoValue=\n");
}

TEST(IniFile, SectionNamesNeedTwoCharacters) {
    IniFile ini;
    ini.LoadText("[A]\nx=1\n[AB]\ny=2\n");
    // "[A]" is no header: its line becomes nothing (there is no section yet).
    ASSERT_EQ(ini.Sections().size(), 1u);
    EXPECT_EQ(ini.GetValue_AsString("AB", "y", std::nullopt), "2");
    EXPECT_EQ(ini.GetValue_AsString("AB", "x", "none"), "none");
}

TEST(IniFile, TextResources) {
    engine::Resources::RegisterText("RandName", "[RandomName]\nMin_Name_Len=2\n");
    IniFile ini;
    ASSERT_TRUE(ini.LoadResource("RandName"));
    EXPECT_EQ(ini.GetValue_AsInt("RandomName", "Min_Name_Len", 1), 2);
    EXPECT_FALSE(ini.LoadResource("NoSuchText"));
    engine::Resources::ClearRegistered();
}
