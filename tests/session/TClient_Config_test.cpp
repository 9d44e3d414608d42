/*
 * Checks how client settings are resolved from flags, environment variables and tessaro.conf, and
 * which values are refused. The fixture gives each test a temporary folder and a map that plays
 * the environment; most tests fill these, call Load with Env() and compare the result. Env() looks
 * into the map at the time of the lookup, so a test can change FEnv between two loads. The last
 * two tests skip Load and check the upload address and the locale decision directly.
 */
#include "session/TClient_Config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

class ClientConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart. The remove_all that follows clears what an interrupted run may have left
        // under the same name.
        FDir = std::filesystem::temp_directory_path() /
               ("tessaro_config_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        // HOME points into the temporary folder, so default folders derived from it land there and
        // not in the real home of whoever runs the tests.
        FEnv = {{"HOME", (FDir / "home").string()}};
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    TClient_Config::Environment Env() const {
        // The lambda captures this and must not outlive the fixture. A missing key gives nullopt,
        // while an empty value gives an empty string; the tests on empty variables depend on that
        // difference.
        return [this](const char* name) -> std::optional<std::string> {
            const auto it = FEnv.find(name);
            return it == FEnv.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    }
    // Opening the stream truncates the file, so a second call for the same folder leaves nothing
    // of the earlier settings. An empty text gives an empty file.
    void Conf(const std::filesystem::path& folder, const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "tessaro.conf") << text;
    }

    std::filesystem::path FDir;
    std::map<std::string, std::string> FEnv;
};

TEST_F(ClientConfigTest, HostComesFromFlagThenEnvironmentThenFileThenDefault) {
    const auto data = FDir / "data";
    // The text mixes a comment line, a blank line and both spacings around the equals sign, so the
    // values checked below also show that these forms are accepted.
    Conf(data, "# development box\nhost = 10.1.2.3\n\nport=9600\nad_banner_id = abc\nupload_port = 19600\n"
               "upload_token = qwert\n");
    TClient_Config::Flags flags;
    flags.Data_Dir = data;

    FEnv["TESSARO_HOST"] = "env.example";
    flags.Host = "flag.example";
    EXPECT_EQ(TClient_Config::Load(flags, Env()).Host, "flag.example");
    flags.Host.reset();
    EXPECT_EQ(TClient_Config::Load(flags, Env()).Host, "env.example");
    FEnv["TESSARO_HOST"] = ""; // set but empty counts as unset
    const auto from_file = TClient_Config::Load(flags, Env());
    EXPECT_EQ(from_file.Host, "10.1.2.3");
    EXPECT_EQ(from_file.Port, "9600");
    EXPECT_EQ(from_file.File_Settings.at("ad_banner_id"), "abc");
    EXPECT_EQ(from_file.Upload_Url(), "https://10.1.2.3:19600/");
    EXPECT_EQ(from_file.Upload_Token, "qwert");
    flags.Port = "9700";
    EXPECT_EQ(TClient_Config::Load(flags, Env()).Port, "9700");
    flags.Upload_Port = "19700"; // the flag wins over the file's line
    EXPECT_EQ(TClient_Config::Load(flags, Env()).Upload_Url(), "https://10.1.2.3:19700/");
    flags.Upload_Port.reset();

    std::filesystem::remove(data / "tessaro.conf");
    flags.Port.reset();
    const auto defaults = TClient_Config::Load(flags, Env());
    EXPECT_EQ(defaults.Host, "127.0.0.1");
    EXPECT_EQ(defaults.Port, "9500");
    EXPECT_EQ(defaults.Upload_Url(), "https://127.0.0.1:19501/");
    EXPECT_EQ(defaults.Upload_Token, "tessa"); // the development server's default
}

TEST_F(ClientConfigTest, FoldersFollowXdgUnlessTheDataFolderIsGiven) {
    TClient_Config::Flags flags;
    auto c = TClient_Config::Load(flags, Env());
    EXPECT_EQ(c.Data_Dir, FDir / "home" / ".local/share" / "tessaro");
    EXPECT_EQ(c.Config_Dir, FDir / "home" / ".config" / "tessaro");

    FEnv["XDG_DATA_HOME"] = (FDir / "xdata").string();
    FEnv["XDG_CONFIG_HOME"] = (FDir / "xconf").string();
    Conf(FDir / "xconf" / "tessaro", "host = conf.example\n");
    c = TClient_Config::Load(flags, Env());
    EXPECT_EQ(c.Data_Dir, FDir / "xdata" / "tessaro");
    EXPECT_EQ(c.Prefs_File().parent_path(), FDir / "xdata" / "tessaro");
    EXPECT_EQ(c.Host, "conf.example");

    // Both XDG variables are still set, and the config folder they name still holds conf.example.
    // Getting the default host therefore proves that the given folder replaces both locations, not
    // just the one for data.
    flags.Data_Dir = FDir / "given";
    c = TClient_Config::Load(flags, Env());
    EXPECT_EQ(c.Data_Dir, FDir / "given");
    EXPECT_EQ(c.Config_Dir, FDir / "given");
    EXPECT_EQ(c.Host, "127.0.0.1"); // the XDG config file is no longer read
}

TEST_F(ClientConfigTest, BadSettingsAreRefusedWithTheirSource) {
    // Each row spoils one source, and the source column is text the exception message must
    // contain. For the file it ends in a line number counted from 1: the row that starts with a
    // blank line expects tessaro.conf:2.
    const struct {
        const char* name;
        std::optional<std::string> host_flag;
        std::optional<std::string> port_flag;
        const char* env_host;
        const char* conf;
        const char* source;
    } cases[] = {
        {"host with a path", "evil.example/x", std::nullopt, nullptr, "", "--host"},
        {"host with credentials", "user@host", std::nullopt, nullptr, "", "--host"},
        {"host with a space", "a b", std::nullopt, nullptr, "", "--host"},
        {"empty host flag", "", std::nullopt, nullptr, "", "--host"},
        {"port not a number", std::nullopt, "95x0", nullptr, "", "--port"},
        {"port zero", std::nullopt, "0", nullptr, "", "--port"},
        {"port too large", std::nullopt, "65536", nullptr, "", "--port"},
        {"environment host", std::nullopt, std::nullopt, "h?x", "", "TESSARO_HOST"},
        {"file host", std::nullopt, std::nullopt, nullptr, "host = a/b\n", "tessaro.conf:1"},
        {"file line without =", std::nullopt, std::nullopt, nullptr, "\nhost 1.2.3.4\n", "tessaro.conf:2"},
        {"file upload port", std::nullopt, std::nullopt, nullptr, "upload_port = 70000\n", "tessaro.conf:1"},
    };
    for (const auto& c : cases) {
        TClient_Config::Flags flags;
        flags.Host = c.host_flag;
        flags.Port = c.port_flag;
        flags.Data_Dir = FDir / "bad";
        Conf(FDir / "bad", c.conf);
        // The map is shared by the rows. Left in place, the "h?x" of the environment row would
        // outrank the file in the row after it, and the error would name the wrong source.
        FEnv.erase("TESSARO_HOST");
        if (c.env_host) {
            FEnv["TESSARO_HOST"] = c.env_host;
        }
        try {
            TClient_Config::Load(flags, Env());
            // Reached when Load returns without throwing. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.source), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST_F(ClientConfigTest, UploadUrlBracketsAnIpv6Host) {
    TClient_Config c;
    c.Host = "game.example";
    EXPECT_EQ(c.Upload_Url(), "https://game.example:19501/");
    // An IPv6 address contains colons itself; without brackets the port could not be told from the
    // address, as in ::1:19501.
    c.Host = "::1";
    EXPECT_EQ(c.Upload_Url(), "https://[::1]:19501/");
}

TEST_F(ClientConfigTest, ChineseLocaleIsTheFirstSetLocaleVariable) {
    // The columns stand in order of precedence and nullptr leaves a variable unset. In the row
    // with "C", LC_ALL settles the answer, so the result is false in spite of the two zh_TW values
    // after it.
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        bool chinese;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "zh_TW.UTF-8", true},
        {nullptr, nullptr, "zh_CN.UTF-8", true},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, "zh_HK.UTF-8", "en_US.UTF-8", true},
        {"C", "zh_TW.UTF-8", "zh_TW.UTF-8", false},
        {"", "", "zh_TW", true}, // empty variables are skipped
        {"zh", nullptr, "en_GB", true},
    };
    for (const auto& c : cases) {
        FEnv.clear();
        if (c.lc_all) {
            FEnv["LC_ALL"] = c.lc_all;
        }
        if (c.lc_messages) {
            FEnv["LC_MESSAGES"] = c.lc_messages;
        }
        if (c.lang) {
            FEnv["LANG"] = c.lang;
        }
        EXPECT_EQ(TClient_Config::Device_Language_Is_Chinese(Env()), c.chinese)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

} // namespace
