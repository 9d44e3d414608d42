// The tessaro program on a machine without a display: it draws offscreen,
// writes what it drew and exits with its code.

#include "AppRun.h"

#include <fstream>

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// One way to start the program; the name becomes the end of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct Start {
    const char* name;
    const char* args; // besides the screenshot
    const char* env;
};

// Each row runs as a test of its own, with SetUp and TearDown giving it a fresh folder.
class Starts : public AppRun, public ::testing::WithParamInterface<Start> {};

TEST_P(Starts, DrawsAFrameToThePngAndExitsZero) {
    const fs::path png = folder / "out.png";
    // Run hands the line to a shell, so the path is quoted to stay one argument.
    const Outcome run =
        Run(std::string(GetParam().args) + " --screenshot '" + png.string() + "'", GetParam().env);
    EXPECT_EQ(run.code, 0) << run.output;
    // Run joins stderr to stdout, so the log lines are found whichever of the two they go to.
    EXPECT_NE(run.output.find("log: First frame drawn after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("log: Screenshot: " + png.string()), std::string::npos) << run.output;
    ExpectDrawnFrame(png);
}

// Run puts env after its own SDL_AUDIODRIVER=dummy, and the later assignment wins, so
// NoSoundDriver really starts with "nosuch".
INSTANTIATE_TEST_SUITE_P(
    Machines, Starts,
    ::testing::Values(Start{"Headless", "--headless --frames 2", ""},
                      // Asked for a window where SDL has only its stand-ins for a display.
                      Start{"WindowWithoutDisplay", "--frames 2", "SDL_VIDEODRIVER=dummy"},
                      Start{"WindowWithOffscreenVideo", "--frames 2", "SDL_VIDEODRIVER=offscreen"},
                      Start{"NoSoundDriver", "--frames 2", "SDL_AUDIODRIVER=nosuch"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second is 60 frames here: 121 frames reach past 60 and 120 but not 180, so exactly those two
// pictures are looked for and the third must be absent.
TEST_F(AppRun, ScreenshotFolderGetsAFrameEverySecond) {
    const Outcome run = Run("--headless --scene Shell --autoplay --frames 121 --screenshot-dir '" +
                            (folder / "shots").string() + "'");
    EXPECT_EQ(run.code, 0) << run.output;
    ExpectDrawnFrame(folder / "shots" / "frame-0060.png");
    ExpectDrawnFrame(folder / "shots" / "frame-0120.png");
    EXPECT_FALSE(fs::exists(folder / "shots" / "frame-0180.png"));
    EXPECT_NE(run.output.find("log: Preview: TMessage_Window"), std::string::npos) << run.output;
}

// SetUp makes only the test's own folder, so "no/such" does not exist. The code is 1, for a run
// that failed, and not the 2 that bad settings and flags give.
TEST_F(AppRun, UnwritableScreenshotFailsTheRun) {
    const Outcome run =
        Run("--headless --frames 1 --screenshot '" + (folder / "no" / "such" / "x.png").string() + "'");
    EXPECT_EQ(run.code, 1) << run.output;
}

// The config file in the data folder, and flags over it.
struct Config {
    // The name ends the test's name, as in Start.
    const char* name;
    const char* file; // tessaro.conf
    const char* args;
    int code;
    // Rows that expect a failure put 0 here, and it is never compared.
    int width; // of the frame written, when the run succeeds
};

class Configured : public AppRun, public ::testing::WithParamInterface<Config> {};

TEST_P(Configured, FileSettingsApplyAndFlagsWin) {
    const Config& c = GetParam();
    // Run passes this same folder as --data-dir. It has to be made first, since an ofstream does
    // not create folders.
    fs::create_directories(folder / "data");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the program starts.
    std::ofstream(folder / "data" / "tessaro.conf") << c.file;
    const fs::path png = folder / "out.png";
    const Outcome run =
        Run(std::string("--headless --frames 1 --screenshot '") + png.string() + "' " + c.args);
    EXPECT_EQ(run.code, c.code) << run.output;
    // A refused start is judged by its exit code alone; there is no frame to decode.
    if (c.code == 0) {
        const auto frame = engine::ImageCodec::DecodeFile(png);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, c.width);
    }
}

// SizeFlagWins sets 640 in the file and 800 by flag and expects 800. A bad value in the file ends
// the run with 2, just as a bad flag does.
INSTANTIATE_TEST_SUITE_P(
    Files, Configured,
    ::testing::Values(Config{"WindowSizeFromTheFile", "window = 640x360\n", "", 0, 640},
                      Config{"SizeFlagWins", "window = 640x360\n", "--size 800x450", 0, 800},
                      Config{"RendererFromTheFile", "renderer = software\nwindow = 1001x999\n", "", 0, 1001},
                      Config{"BadRenderer", "renderer = fancy\n", "", 2, 0},
                      Config{"BadWindow", "window = big\n", "", 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadStart {
    const char* name;
    const char* args;
    // This need not be the faulty word itself: UnknownScene asks for "Nowhere" but looks for
    // "Shell", so the message has to offer a scene that exists.
    const char* named; // what the message names
};

class BadStarts : public AppRun, public ::testing::WithParamInterface<BadStart> {};

// Three things must hold together: exit code 2, a message that names the trouble, and the pointer
// to --help.
TEST_P(BadStarts, ExitTwoWithTheUsage) {
    const Outcome run = Run(GetParam().args);
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().named), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Run tessaro --help"), std::string::npos) << run.output;
}

// The last two rows are about flags that depend on each other: --fast is refused without --script,
// and --frames is refused beside it. MissingValue keeps --screenshot last so that no word follows
// it as its value.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadStarts,
    ::testing::Values(BadStart{"UnknownFlag", "--headless --nosuch", "--nosuch"},
                      BadStart{"FramesNotANumber", "--headless --frames many", "--frames"},
                      BadStart{"SizeWithoutHeight", "--headless --size=1280", "--size"},
                      BadStart{"MissingValue", "--headless --screenshot", "--screenshot"},
                      BadStart{"UnknownRenderer", "--headless --renderer vulkan", "vulkan"},
                      BadStart{"UnknownScene", "--headless --scene Nowhere", "Shell"},
                      BadStart{"FastWithoutScript", "--headless --fast", "--script"},
                      BadStart{"FramesWithScript", "--headless --script - --frames 5", "--frames"}),
    [](const auto& info) { return std::string(info.param.name); });

// None of these runs has a frame limit, and Run reads until the program closes its output, so a
// flag that failed to end the program would hang the test.
TEST_F(AppRun, HelpVersionAndSceneListEndAtOnce) {
    const Outcome help = Run("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* text : {"--headless", "--size WxH", "(default: 1280x720", "--autoplay", "--scene [NAME]",
                             "Config file:", "tessaro.conf", "Log file:"}) {
        EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
    }
    const Outcome version = Run("--version");
    EXPECT_EQ(version.code, 0);
    // The whole output is compared, so even one extra log line on stderr fails this.
    EXPECT_EQ(version.output, "tessaro 1.0(23)\n");
    const Outcome scenes = Run("--scene");
    EXPECT_EQ(scenes.code, 0);
    // The line break in the pattern means the name has to end its line.
    EXPECT_NE(scenes.output.find("Shell\n"), std::string::npos) << scenes.output;
}

TEST_F(AppRun, AnUnknownConfigKeyIsAWarningAndTheRunGoesOn) {
    fs::create_directories(folder / "data");
    // The unknown key stands on the third line, after a "#" line, so the 3 expected below shows
    // that comment lines are counted too.
    std::ofstream(folder / "data" / "tessaro.conf") << "window = 640x360\n# old\nwindow_size = 1x1\n";
    const Outcome run = Run("--headless --frames 1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("tessaro.conf:3: unknown key \"window_size\""), std::string::npos)
        << run.output;
}

TEST_F(AppRun, TheWholeLogIsKeptInTheStateFolder) {
    const Outcome run = Run("--headless --frames 2");
    EXPECT_EQ(run.code, 0) << run.output;
    std::ifstream in(folder / "data" / "tessaro.log");
    // The log is read before the second run, which moves it aside. A missing file would give an
    // empty string and fail the next check.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("First frame drawn after"), std::string::npos) << log;
    // The earlier run's file moves aside instead of being overwritten.
    EXPECT_EQ(Run("--headless --frames 1").code, 0);
    // Both runs share one data folder, because it is cleared only between tests; that is how the
    // second finds the first one's log.
    EXPECT_TRUE(fs::exists(folder / "data" / "tessaro.log.1"));
}

} // namespace
