/*
 * Checks how ParseSettings combines flags, the server.conf in the data folder and built-in
 * defaults, and how it reports trouble. The tests that read a config file write it into a
 * temporary folder and pass that folder as --data-dir. Bad input must fill error, an unknown
 * config key must give a warning and leave the other settings usable, and --help and --version
 * must give text to print.
 */
#include "server/Settings.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace server {
namespace {

TEST(SettingsTest, FlagsWinOverTheConfigFileWhichWinsOverDefaults) {
    test::TempDir dir;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // ParseSettings reads it.
    std::ofstream(dir.Path() + "/server.conf") << "# local play\nport = 9600\nupload-token = abcde\n"
                                                  "ping-interval-ms=250\n";
    // Both ways to write a flag are used, joined by '=' and as two arguments. The port is 9600 in
    // the file and 9700 here, so 9700 must come out.
    auto r = ParseSettings({"--data-dir", dir.Path(), "--port=9700", "--seed", "42"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.settings.port, 9700);
    EXPECT_EQ(r.settings.upload_token, "abcde");
    EXPECT_EQ(r.settings.ping_interval.count(), 250);
    EXPECT_EQ(r.settings.upload_port, 19501);
    EXPECT_EQ(r.settings.bind, "127.0.0.1");
    EXPECT_EQ(r.settings.seed, 42u);
}

TEST(SettingsTest, BadInputIsAnErrorThatNamesIt) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    for (const auto& c : std::vector<Case>{
             {{"--port", "70000"}, "--port"},
             {{"--port", "12ab"}, "--port"},
             {{"--rooms-per-area", "0"}, "--rooms-per-area"},
             {{"--colour", "red"}, "colour"},
             {{"--port"}, "--port"},
             {{"stray"}, "stray"},
         }) {
        auto args = c.args;
        // The folder goes in front so that the case's own arguments stay last; the lone "--port"
        // has no value only while it ends the list.
        args.insert(args.begin(), {"--data-dir", dir.Path()});
        auto r = ParseSettings(args);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
    std::ofstream(dir.Path() + "/server.conf") << "port 9600\n";
    EXPECT_NE(ParseSettings({"--data-dir", dir.Path()}).error.find("server.conf:1"), std::string::npos);
    std::ofstream(dir.Path() + "/server.conf") << "# ports\nport = 96x0\n";
    const auto bad_value = ParseSettings({"--data-dir", dir.Path()}).error;
    EXPECT_NE(bad_value.find("server.conf:2: port"), std::string::npos) << bad_value;
    std::ofstream(dir.Path() + "/server.conf") << "data-dir = /elsewhere\n";
    EXPECT_NE(ParseSettings({"--data-dir", dir.Path()}).error.find("server.conf:1"), std::string::npos);
}

TEST(SettingsTest, AnUnknownConfigKeyIsAWarningNamingFileAndLine) {
    test::TempDir dir;
    std::ofstream(dir.Path() + "/server.conf") << "port = 9600\n\nturn-time = 300\n";
    auto r = ParseSettings({"--data-dir", dir.Path()});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.settings.port, 9600);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("server.conf:3: unknown key \"turn-time\""), std::string::npos)
        << r.warnings[0];
}

TEST(SettingsTest, HelpListsEverySettingWithItsDefaultAndVersionPrintsTheVersion) {
    auto help = ParseSettings({"--help"});
    EXPECT_TRUE(help.help);
    for (const char* line : {"--turn-time-ms MS", "in milliseconds (default: 15000)", "--port PORT",
                             "(default: 9500", "DATA_DIR/server.conf"})
        EXPECT_NE(help.output.find(line), std::string::npos) << line << "\n" << help.output;
    auto version = ParseSettings({"--version"});
    EXPECT_TRUE(version.help);
    EXPECT_EQ(version.output, "tessaro-server 1.0(23)\n");
}

TEST(SettingsTest, UploadAddressesUseThePublicHostOrABindAddressThatClientsCanReach) {
    Settings s;
    EXPECT_EQ(s.UrlHost(), "127.0.0.1");
    s.bind = "0.0.0.0";
    EXPECT_EQ(s.UrlHost(), "127.0.0.1");
    s.public_host = "mahjong.lan";
    EXPECT_EQ(s.UrlHost(), "mahjong.lan");
}

} // namespace
} // namespace server
