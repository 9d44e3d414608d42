// The tessaro program driven by scripts through the shell's windows, as a
// player would: the back key, a tap on OK, a fade to the next scene, a tap
// on a covered button, a wait that fails, and a program that reads each dump
// through a pipe before it decides the next command.

#include "AppRun.h"
#include "support/Child_Process.h"

#include <simdjson.h>

#include <fstream>

namespace {

using namespace app_test;
namespace fs = std::filesystem;

constexpr const char* kGuest = "tap Canvas/TLogin_Window/Border_Object/GuestPlay_Button\n"
                               "wait-gone Canvas/TLogin_Window 1\n";

class ScriptRun : public AppRun {
protected:
    // Runs the program on a script given as text. By default it starts in the Shell scene with the
    // fixed clock; each call overwrites the script of the call before.
    Outcome Run_Script(const std::string& script,
                       const std::string& args = "--headless --fast --scene Shell") {
        // The stream is a temporary, closed at the end of this statement, so the whole script is
        // on disk before the program starts.
        std::ofstream(folder / "run.script") << script;
        // The single quotes keep the path one argument when it contains spaces.
        return Run(args + " --script '" + (folder / "run.script").string() + "'");
    }

    // Counts overlapping matches too, since the search resumes one character on: "aa" occurs twice
    // in "aaa".
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

// Each * in a path stands for one level of the tree, so OK_Button lies two levels further down
// than its window's direct children.
TEST_F(ScriptRun, BackKeyAndOkCloseTheWindowsAndACoveredButtonIsNotTapped) {
    const fs::path png = folder / "after.png";
    const Outcome run = Run_Script(std::string("wait-scene Shell\n") + kGuest +
                                   "tap Canvas/Preview_Buttons/Preview_Button1\n"
                                   "wait-active Canvas/TMessage_Window 1\n"
                                   "tap Canvas/Preview_Buttons/Preview_Button2\n"
                                   "key back\n"
                                   "wait-gone Canvas/TMessage_Window 1\n"
                                   "tap Canvas/Preview_Buttons/Preview_Button2\n"
                                   "wait-text Canvas/TNoService_Window/*/Message_Text 請選擇其他房間 1\n"
                                   "tap Canvas/TNoService_Window/*/*/OK_Button\n"
                                   "wait-gone Canvas/TNoService_Window 2\n"
                                   "screenshot \"" +
                                   png.string() + "\"\nquit\n");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("scene: Shell\n"), std::string::npos) << run.output;
    // The message window's backdrop took the first press on the notice button.
    EXPECT_NE(
        run.output.find("script: line 6: tap Canvas/Preview_Buttons/Preview_Button2: the press lands on "
                        "Canvas/TMessage_Window\n"),
        std::string::npos)
        << run.output;
    // Preview_Button2 is tapped twice, but the window may open only once: the first press is
    // stopped by the message window, the second comes after the back key has closed it.
    EXPECT_EQ(Count(run.output, "log: Preview: TNoService_Window\n"), 1u) << run.output;
    ExpectDrawnFrame(png);
}

// The script has no quit and ends with its last line. Its final wait is met as soon as ExitGame is
// the scene, so it finishes before the app quits and the code is 0; the AppQuitsDuringAWait case
// takes the same way out with a longer wait and gets 1.
TEST_F(ScriptRun, TheLeaveButtonFadesToTheLastSceneAndTheRunEnds) {
    const Outcome run = Run_Script(std::string(kGuest) + "tap Canvas/Preview_Buttons/Preview_Button4\n"
                                                         "wait-active Canvas/TDiscount_Window 1\n"
                                                         "tap Canvas/TDiscount_Window/*/*/Exit_Button\n"
                                                         "wait-active Canvas/TFader_Image 1\n"
                                                         "wait-scene ExitGame 2\n");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("scene: ExitGame\n"), std::string::npos) << run.output;
}

// The failed wait ends the run with 1, so the quit after it, which would give 0, is not reached.
TEST_F(ScriptRun, AWaitThatFailsSaysWhatItSawAndExitsOne) {
    const Outcome run =
        Run_Script("wait-scene Shell\nwait-active Canvas/TTitle_Window/Guest_Button 0.5\nquit\n");
    EXPECT_EQ(run.code, 1) << run.output;
    // Both lines are searched for as one string, so they must follow each other directly. The
    // second names the deepest part of the path that was found, here Canvas, and the first name
    // missing under it.
    EXPECT_NE(
        run.output.find("script: line 2: wait-active Canvas/TTitle_Window/Guest_Button 0.5 timed out after "
                        "0.5 s\nscript: line 2: last seen: Canvas has no child \"TTitle_Window\"\n"),
        std::string::npos)
        << run.output;
}

// Code 2 means the script itself could not be read or understood, as against 1 for a command that
// failed while running.
TEST_F(ScriptRun, ALineThatIsNotACommandOrAMissingScriptExitsTwo) {
    const Outcome unknown = Run_Script("wait 0.1\nclick OK_Button\n");
    EXPECT_EQ(unknown.code, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("script: line 2: unknown command \"click\"\n"), std::string::npos)
        << unknown.output;
    const Outcome missing = Run("--headless --script '" + (folder / "none.script").string() + "'");
    EXPECT_EQ(missing.code, 2) << missing.output;
    EXPECT_NE(missing.output.find("tessaro: cannot read the script"), std::string::npos) << missing.output;
    // A folder exists but has no lines to read; the message then starts with "script:" instead of
    // the "tessaro:" of a missing file.
    const Outcome folder_as_script = Run("--headless --script '" + folder.string() + "'");
    EXPECT_EQ(folder_as_script.code, 2) << folder_as_script.output;
    EXPECT_NE(folder_as_script.output.find("script: cannot read the script: "), std::string::npos)
        << folder_as_script.output;
}

// Runs that end before their script does, and say so.
struct Cut_Short {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* script; // after the guest's sign-in choice
    // May stand anywhere in the output, unlike the tails compared in the driver's tests.
    const char* line;
};

// Adds only the parameter interface, because ScriptRun already brings the test base class and
// TestWithParam would bring a second one.
class ScriptRunCutShort : public ScriptRun, public ::testing::WithParamInterface<Cut_Short> {};

TEST_P(ScriptRunCutShort, ExitsOneWithTheLineOfTheCommand) {
    const Outcome run = Run_Script(std::string(kGuest) + GetParam().script);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(GetParam().line), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptRunCutShort,
    ::testing::Values(
        // Leaving quits the app while the script still waits.
        Cut_Short{"AppQuitsDuringAWait",
                  "tap Canvas/Preview_Buttons/Preview_Button4\n"
                  "wait-active Canvas/TDiscount_Window 1\n"
                  "tap Canvas/TDiscount_Window/*/*/Exit_Button\n"
                  "wait 5\n",
                  "script: line 6: wait 5: the app quit before it was done\n"},
        Cut_Short{"ScreenshotCannotBeWritten", "screenshot no/such/folder/x.png\nquit\n",
                  "script: line 3: screenshot no/such/folder/x.png: cannot write no/such/folder/x.png\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path of the first object in the dump whose child shows `label`.
std::string Path_Of_Button(simdjson::dom::element object, std::string_view label) {
    // Searches depth first, testing a child's own text before going below it. The text of `object`
    // itself is not looked at, as the result is the path of the parent: the button, not its label.
    for (simdjson::dom::element child : object["children"].get_array()) {
        std::string_view text;
        // Objects without text have null here, which does not convert to a string and is passed
        // over.
        if (child["text"].get(text) == simdjson::SUCCESS && text == label) {
            return std::string(object["path"].get_string().value());
        }
        // An empty string means not found, so the search moves on to the next child.
        if (std::string path = Path_Of_Button(child, label); !path.empty()) {
            return path;
        }
    }
    return "";
}

TEST_F(ScriptRun, AProgramReadsEachDumpBeforeItSendsTheNextCommand) {
    // The app with its standard input and output on pipes, in real time.
    test_support::Child_Process app({TESSARO_APP, "--headless", "--data-dir", (folder / "data").string(),
                                     "--script", "-", "--scene", "Shell"},
                                    {.keep_stderr = false, .env = {"SDL_AUDIODRIVER=dummy"}});
    ASSERT_TRUE(app.started());
    // Shared by both reads, so that the second one goes on past the first dump and finds the
    // window's.
    std::size_t cursor = 0;
    // Owns the parsed document, which the next parse replaces. The path is therefore copied into a
    // string before the second dump is parsed.
    simdjson::dom::parser parser;
    app.Send(std::string(kGuest) + "dump Canvas/Preview_Buttons\n");
    // No line in time becomes an empty string, which the assertion stops before it reaches the
    // parser.
    const std::string buttons = app.Line_Starting(cursor, "dump: ", 10).value_or("");
    ASSERT_FALSE(buttons.empty()) << app.Output();
    const std::string path = Path_Of_Button(parser.parse(buttons).value(), "訊息");
    // Asserted because the next command is built from this path.
    ASSERT_EQ(path, "Canvas/Preview_Buttons/Preview_Button1") << buttons;

    // Frames go on while the program decides: the app is still there.
    app.Send("tap " + path + "\nwait-active Canvas/TMessage_Window 2\ndump Canvas/TMessage_Window\n");
    const std::string window = app.Line_Starting(cursor, "dump: ", 10).value_or("");
    ASSERT_FALSE(window.empty()) << app.Output();
    simdjson::dom::element dumped = parser.parse(window).value();
    EXPECT_TRUE(dumped["active"].get_bool().value());
    // Searches the raw JSON, so it does not matter how deep in the window the text sits.
    EXPECT_NE(window.find("\"text\":\"離開遊戲?\""), std::string::npos) << window;
    // The pipe is still open, so the script has no end of its own; quit is what ends the run with
    // 0.
    app.Send("quit\n");
    EXPECT_EQ(app.Finish(10), 0) << app.Output();
}

} // namespace
