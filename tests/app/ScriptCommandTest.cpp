// How a script line becomes a command: words, quotes, comments, and the rule
// that tells a TEXT's last word from its time-out.

#include "app/ScriptCommand.h"

#include <gtest/gtest.h>

namespace {

using app::ScriptCommand;
using Verb = ScriptCommand::Verb;

// One row of the table: a script line and the parts it must parse into. All the fields are
// compared for each row, so a verb that takes no offsets must still parse with dx and dy at 0.
struct Line {
    const char* line;
    Verb verb;
    // Holds whatever the verb acts on: an object path, a scene name, the key "back" or a
    // screenshot's file. It is empty when the line names none, as in "wait 2.5" or a bare "dump".
    const char* target;
    const char* text;
    // The value after defaults are applied: a line that gives no time expects 10, even for "dump"
    // and "key back", while a drag expects 0.25.
    double seconds;
    double dx = 0;
    double dy = 0;
};

class ScriptCommandParses : public ::testing::TestWithParam<Line> {};

TEST_P(ScriptCommandParses, IntoItsParts) {
    const Line& l = GetParam();
    // The 7 is the line number passed in; it must come back unchanged in the command's number.
    const auto parsed = ScriptCommand::Parse(l.line, 7);
    // An assertion, because the checks below go through the command and there is none when the
    // parse fails.
    ASSERT_TRUE(parsed.command) << l.line << ": " << parsed.error;
    EXPECT_EQ(parsed.command->verb, l.verb);
    EXPECT_EQ(parsed.command->target, l.target);
    EXPECT_EQ(parsed.command->text, l.text);
    EXPECT_DOUBLE_EQ(parsed.command->seconds, l.seconds);
    EXPECT_DOUBLE_EQ(parsed.command->dx, l.dx);
    EXPECT_DOUBLE_EQ(parsed.command->dy, l.dy);
    EXPECT_EQ(parsed.command->number, 7);
}

// Unquoted words are joined by one space and a final number after other text is the time: "Next:
// Ret_Login 15" gives the text "Next: Ret_Login" and 15 seconds. Inside quotes the spaces stay as
// written and \" is a plain quote. The test names come from the row index, so a row put in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptCommandParses,
    ::testing::Values(
        Line{"wait 2.5", Verb::Wait, "", "", 2.5},
        Line{"  wait-scene Title  # the lobby", Verb::Wait_Scene, "Title", "", 10},
        Line{"wait-active Canvas/*/OK_Button 3", Verb::Wait_Active, "Canvas/*/OK_Button", "", 3},
        // One word of text is the text, even when it is a number.
        Line{"wait-text Canvas/Chip_Text 52000", Verb::Wait_Text, "Canvas/Chip_Text", "52000", 10},
        Line{"wait-text Canvas/Chip_Text 52000 4", Verb::Wait_Text, "Canvas/Chip_Text", "52000", 4},
        Line{"wait-sprite Canvas/Photo /photo/ 3", Verb::Wait_Sprite, "Canvas/Photo", "/photo/", 3},
        Line{"hold Canvas/Talk_Button 2.5", Verb::Hold, "Canvas/Talk_Button", "", 2.5},
        Line{"wait-log Next: Ret_Login 15", Verb::Wait_Log, "", "Next: Ret_Login", 15},
        // A quoted last word is text.
        Line{"wait-log round \"2\"", Verb::Wait_Log, "", "round 2", 10},
        Line{"wait-log \"a \\\"b\\\"  c\"", Verb::Wait_Log, "", "a \"b\"  c", 10},
        // # inside a word is not a comment.
        Line{"type Canvas/Field C#5 # typed", Verb::Type, "Canvas/Field", "C#5", 10},
        Line{"dump", Verb::Dump, "", "", 10}, Line{"key back", Verb::Key, "back", "", 10},
        Line{"screenshot \"a b.png\"", Verb::Screenshot, "a b.png", "", 10},
        // Either way, the time a quarter second unless given.
        Line{"drag Canvas/List 0 -1.5e5", Verb::Drag, "Canvas/List", "", 0.25, 0, -150000},
        Line{"drag Canvas/List 30 400 2", Verb::Drag, "Canvas/List", "", 2, 30, 400}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// Parse has three outcomes: a command, an error, or neither. These lines must give neither, which
// is why the error is checked too; a missing command alone would also fit a bad line.
TEST(ScriptCommand, BlankLinesAndCommentsAreNoCommand) {
    for (const char* line : {"", "   ", "# only a comment", "\t# indented"}) {
        const auto parsed = ScriptCommand::Parse(line, 1);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_EQ(parsed.error, "") << line;
    }
}

// A quoted word is no verb, even if it spells one. A time may not be negative, though a drag's
// offsets may. Where a verb takes no free text, a last word that is not a number is refused:
// "wait-scene Title later" fails, while wait-log would take "later" as text.
TEST(ScriptCommand, LinesThatAreNotCommandsSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"\"wait\" 1", "unknown command \"wait\""},
        {"wait", "usage: wait SECONDS"},
        {"wait -1", "usage: wait SECONDS"},
        {"wait soon", "usage: wait SECONDS"},
        {"wait-scene Title later", "usage: wait-scene NAME [SECONDS]"},
        {"tap", "usage: tap PATH"},
        {"tap A B", "usage: tap PATH"},
        {"hold Canvas/Talk_Button", "usage: hold PATH SECONDS"},
        {"key home", "usage: key back"},
        {"type Canvas/Field", "usage: type PATH TEXT"},
        {"wait-log", "usage: wait-log TEXT [SECONDS]"},
        {"quit now", "usage: quit"},
        {"drag Canvas/List 400", "usage: drag PATH DX DY [SECONDS]"},
        {"drag Canvas/List up 400", "usage: drag PATH DX DY [SECONDS]"},
        {"drag Canvas/List 0 400 -1", "usage: drag PATH DX DY [SECONDS]"},
        {"drag Canvas/List 0 400 1 2", "usage: drag PATH DX DY [SECONDS]"},
        {"wait-log \"open", "a quote is not closed"},
    };
    for (const auto& [line, error] : cases) {
        const auto parsed = ScriptCommand::Parse(line, 1);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_EQ(parsed.error, error) << line;
    }
}

} // namespace
