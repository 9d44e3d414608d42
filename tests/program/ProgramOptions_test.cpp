// The parser every program uses: both spellings of a value, the config file
// under the command line, and what a bad or unknown line says.

#include "program/ProgramOptions.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace program {
namespace {

namespace fs = std::filesystem;

// The options are bound to the fixture's fields, so Parse and Apply_Config write straight into
// port, name and loud. The starting values 1, "none" and false show when an option was left alone.
class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        parser.App().add_option("--port", port, "port");
        parser.App().add_option("--name", name, "name");
        parser.App().add_flag("--loud", loud, "loud");
        file = fs::temp_directory_path() / ("tessaro-options-" + std::to_string(::getpid()) + ".conf");
    }
    void TearDown() override { fs::remove(file); }

    ConfigFile Config(const std::string& text) {
        // The temporary stream closes at the end of the statement, so Read finds the whole text.
        // Each call replaces the text before it.
        std::ofstream(file) << text;
        return ConfigFile::Read(file);
    }

    // No value means the program should go on; a number is the exit code to end with.
    std::optional<int> Parse(const std::vector<std::string>& args) { return parser.Parse(args, out, err); }

    ProgramOptions parser{"prog", "a program"};
    int port = 1;
    std::string name = "none";
    bool loud = false;
    fs::path file;
    std::ostringstream out, err;
};

TEST_F(ProgramOptionsTest, ValuesComeAfterASpaceOrAnEqualsSign) {
    EXPECT_EQ(Parse({"--port", "9600", "--name=a b", "--loud"}), std::nullopt) << err.str();
    EXPECT_EQ(port, 9600);
    EXPECT_EQ(name, "a b");
    EXPECT_TRUE(loud);
    EXPECT_TRUE(parser.Given("port"));
}

TEST_F(ProgramOptionsTest, TheCommandLineWinsOverTheFileWhichFillsTheRest) {
    ASSERT_EQ(Parse({"--port=9700"}), std::nullopt);
    // The map leads from a key in the file to an option, and the names may differ: "nick" sets
    // --name. The last list holds keys to pass over without a warning, such as "nom".
    const auto warnings =
        parser.Apply_Config(Config("# mine\nport = 9600\nloud = true\nnick = x\nnom = y\n"),
                            {{"port", "port"}, {"loud", "loud"}, {"nick", "name"}}, {"nom"});
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(port, 9700);
    EXPECT_TRUE(loud);
    EXPECT_EQ(name, "x");
}

TEST_F(ProgramOptionsTest, AnUnknownKeyIsAWarningWithFileAndLine) {
    ASSERT_EQ(Parse({}), std::nullopt);
    const auto warnings = parser.Apply_Config(Config("port = 2\n\nprot = 3\n"), {{"port", "port"}});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], file.string() + ":3: unknown key \"prot\", ignored");
    EXPECT_EQ(port, 2);
}

TEST_F(ProgramOptionsTest, BadLinesNameFileAndLine) {
    ASSERT_EQ(Parse({}), std::nullopt);
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {{"port = 2\nport = x\n", ":2: port"}, {"\n\nport 3\n", ":3: expected"}};
    for (const auto& c : cases) {
        try {
            parser.Apply_Config(Config(c.text), {{"port", "port"}});
            // Reached only when nothing was thrown, so a bad line that is accepted fails the test.
            ADD_FAILURE() << c.text << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + c.where), std::string::npos) << e.what();
        }
    }
}

TEST_F(ProgramOptionsTest, HelpVersionAndErrorsEndTheProgram) {
    EXPECT_EQ(Parse({"--help"}), 0);
    EXPECT_NE(out.str().find("--port"), std::string::npos);
    // Emptied because the version check below looks at the very start of the output, where the
    // help text would still stand.
    out.str("");
    EXPECT_EQ(Parse({"--version"}), 0);
    EXPECT_EQ(out.str().rfind("prog ", 0), 0u) << out.str();
    // Bad usage gives 2, while help and version give 0.
    EXPECT_EQ(Parse({"--port", "many"}), 2);
    EXPECT_NE(err.str().find("--port"), std::string::npos) << err.str();
    EXPECT_EQ(Parse({"stray"}), 2);
    EXPECT_NE(err.str().find("stray"), std::string::npos) << err.str();
}

} // namespace
} // namespace program
