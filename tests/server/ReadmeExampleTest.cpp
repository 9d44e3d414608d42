// The README's protocol-console example, taken from README.md as it stands
// and run against the real server and console: only the program paths, the
// data folder and the two ports are this test's own.

#include "support/Ports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell block that follows the console's line in the README.
std::string Example(const std::string& readme) {
    const auto console = readme.find("`tessaro-cli --help`");
    const auto open = readme.find("```sh\n", console);
    const auto close = readme.find("```", open + 6);
    if (console == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return {};
    }
    return readme.substr(open + 6, close - open - 6);
}

void Replace_All(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

TEST(ReadmeExampleTest, TheConsoleExamplePlaysARoundToItsEnd) {
    std::string example = Example(Read(fs::path(TESSARO_SOURCE_DIR) / "README.md"));
    ASSERT_NE(example.find("tessaro-cli"), std::string::npos) << "no console example in README.md";
    const fs::path dir = fs::temp_directory_path() / ("tessaro-readme-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string game = std::to_string(test_support::Free_Loopback_Port()),
                      upload = std::to_string(test_support::Free_Loopback_Port());
    Replace_All(example, "19501", upload);
    Replace_All(example, "/tmp/tessaro-dev", (dir / "server").string());
    Replace_All(example, "build/main/server/app/tessaro-server",
                std::string(TESSARO_SERVER) + " --port " + game + " --upload-port " + upload);
    Replace_All(example, "build/main/cli/tessaro-cli",
                std::string(TESSARO_CLI) + " --port " + game + " --data-dir " + (dir / "client").string());
    // The example starts the server in the background: it ends with the example.
    std::ofstream(dir / "example.sh") << example << "\nstatus=$?\nkill $! 2>/dev/null\nwait\nexit $status\n";
    const std::string command = "cd '" + dir.string() + "' && timeout 150 bash example.sh > out.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = Read(dir / "out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("event: Event_RoundOver"), std::string::npos) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    fs::remove_all(dir);
}

} // namespace
