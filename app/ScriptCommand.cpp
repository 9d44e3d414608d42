/*
 * Turns one line of script text into a command or an error message. Split cuts the line into words
 * and remembers which were quoted, then Parse looks up the first word in the table of forms. The
 * form says whether a target follows and how Fill_Rest has to read the words after it. Nothing is
 * carried from one line to the next, and whether a target exists in the scene is not checked here.
 */
#include "app/ScriptCommand.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace app {

namespace {

using Verb = ScriptCommand::Verb;

// The quoted flag outlives the quotes because it changes the meaning later: a quoted word is
// neither a command name nor a number.
struct Word {
    std::string text;
    bool quoted = false;
};

// The words of a line and where its comment starts (npos: none); an error
// for a quote left open.
struct Words {
    std::vector<Word> list;
    std::size_t comment = std::string_view::npos;
    std::string error;
};

bool Is_Space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A quoted word from the opening quote at `i`; i ends after the closing quote.
bool Read_Quoted(std::string_view line, std::size_t& i, std::string& out) {
    for (++i; i < line.size(); ++i) {
        if (line[i] == '"') {
            ++i;
            return true;
        }
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            ++i;
        }
        out += line[i];
    }
    return false;
}

Words Split(std::string_view line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (Is_Space(line[i])) {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so the # in "a#b" belongs to the word.
        if (line[i] == '#') {
            words.comment = i;
            break;
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            if (!Read_Quoted(line, i, word.text)) {
                words.error = "a quote is not closed";
                break;
            }
        } else {
            // A quote inside an unquoted word is an ordinary character: a"b c" splits into a"b and
            // c".
            while (i < line.size() && !Is_Space(line[i])) {
                word.text += line[i++];
            }
        }
        words.list.push_back(std::move(word));
    }
    return words;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && Is_Space(text.back())) {
        text.remove_suffix(1);
    }
    while (!text.empty() && Is_Space(text.front())) {
        text.remove_prefix(1);
    }
    return std::string(text);
}

// An unquoted number from `low` to `high`.
std::optional<double> Number_Of(const Word& word, double low, double high) {
    if (word.quoted) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = word.text.data() + word.text.size();
    auto [ptr, ec] = std::from_chars(word.text.data(), end, value);
    // The whole word must be the number, so "5s" is refused. The isfinite test is needed for
    // "nan", which would pass both range comparisons because they are false for it.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Seconds as a script writes them: 0 or more, at most a day.
std::optional<double> Seconds_Of(const Word& word) {
    return Number_Of(word, 0, 86400);
}

// A distance in canvas units, either way: at most a billion.
std::optional<double> Distance_Of(const Word& word) {
    return Number_Of(word, -1e9, 1e9);
}

// A Required target that is missing is a usage error; an Optional one may be left out, as in a
// bare "dump".
enum class Target { None, Required, Optional };
enum class Rest { Nothing, Seconds, Optional_Seconds, Text, Text_Then_Seconds, Offset_Then_Seconds };

struct Form {
    const char* name;
    Verb verb;
    Target target;
    Rest rest;
    const char* usage;
};

// Parse takes the name, the shape and the usage message of a command from its row here. A new verb
// that waits must also be listed in Is_Wait.
constexpr Form kForms[] = {
    {"wait", Verb::Wait, Target::None, Rest::Seconds, "wait SECONDS"},
    {"wait-scene", Verb::Wait_Scene, Target::Required, Rest::Optional_Seconds, "wait-scene NAME [SECONDS]"},
    {"wait-active", Verb::Wait_Active, Target::Required, Rest::Optional_Seconds,
     "wait-active PATH [SECONDS]"},
    {"wait-gone", Verb::Wait_Gone, Target::Required, Rest::Optional_Seconds, "wait-gone PATH [SECONDS]"},
    {"wait-log", Verb::Wait_Log, Target::None, Rest::Text_Then_Seconds, "wait-log TEXT [SECONDS]"},
    {"wait-text", Verb::Wait_Text, Target::Required, Rest::Text_Then_Seconds,
     "wait-text PATH TEXT [SECONDS]"},
    {"wait-sprite", Verb::Wait_Sprite, Target::Required, Rest::Text_Then_Seconds,
     "wait-sprite PATH TEXT [SECONDS]"},
    {"tap", Verb::Tap, Target::Required, Rest::Nothing, "tap PATH"},
    {"hold", Verb::Hold, Target::Required, Rest::Seconds, "hold PATH SECONDS"},
    {"drag", Verb::Drag, Target::Required, Rest::Offset_Then_Seconds, "drag PATH DX DY [SECONDS]"},
    {"key", Verb::Key, Target::Required, Rest::Nothing, "key back"},
    {"type", Verb::Type, Target::Required, Rest::Text, "type PATH TEXT"},
    {"dump", Verb::Dump, Target::Optional, Rest::Nothing, "dump [PATH]"},
    {"screenshot", Verb::Screenshot, Target::Required, Rest::Nothing, "screenshot FILE"},
    {"quit", Verb::Quit, Target::None, Rest::Nothing, "quit"},
};

const Form* Form_Of(const std::string& name) {
    for (const Form& f : kForms) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

std::string Joined(std::vector<Word>::const_iterator from, std::vector<Word>::const_iterator to) {
    std::string text;
    for (auto it = from; it != to; ++it) {
        text += (text.empty() ? "" : " ") + it->text;
    }
    return text;
}

// Fills the command's text and seconds from the words after its target;
// false when they do not fit the form.
bool Fill_Rest(const Form& form, const std::vector<Word>& rest, ScriptCommand& c) {
    // The default stands for every form that gives no time of its own, so "wait-gone P" gets 10
    // seconds.
    c.seconds = ScriptCommand::kDefault_Timeout;
    switch (form.rest) {
    case Rest::Nothing:
        return rest.empty();
    case Rest::Seconds:
    case Rest::Optional_Seconds: {
        if (rest.empty()) {
            // Without a time, "wait-gone P" fits but "wait" and "hold P" do not.
            return form.rest == Rest::Optional_Seconds;
        }
        const auto seconds = Seconds_Of(rest.front());
        c.seconds = seconds.value_or(0);
        // Tests that a number was read, not its value, so "wait 0" is valid. The 0 set above for
        // an unreadable time goes no further, because Parse then returns an error.
        return rest.size() == 1 && seconds;
    }
    case Rest::Text:
    case Rest::Text_Then_Seconds: {
        auto end = rest.end();
        // At least two words are needed before the last can be a time: "wait-log round 2" looks
        // for "round" for 2 seconds, while "wait-log 5" looks for "5" for the default time.
        if (form.rest == Rest::Text_Then_Seconds && rest.size() >= 2) {
            if (const auto seconds = Seconds_Of(rest.back())) {
                c.seconds = *seconds;
                --end;
            }
        }
        c.text = Joined(rest.begin(), end);
        // Counts words, not characters, so a lone "" is accepted as an empty text.
        return !rest.empty();
    }
    case Rest::Offset_Then_Seconds: {
        // "drag P 0 -300" gives dx 0, dy -300 and 0.25 seconds; a third number replaces the time.
        // As above, zero is a valid value and only an unreadable word is refused.
        c.seconds = ScriptCommand::kDefault_Drag;
        if (rest.size() < 2 || rest.size() > 3) {
            return false;
        }
        const auto dx = Distance_Of(rest[0]);
        const auto dy = Distance_Of(rest[1]);
        const auto seconds = rest.size() == 3 ? Seconds_Of(rest[2]) : c.seconds;
        c.dx = dx.value_or(0);
        c.dy = dy.value_or(0);
        c.seconds = seconds.value_or(0);
        return dx && dy && seconds;
    }
    }
    return false;
}

} // namespace

// The driver checks these verbs after each frame until they are met or their time is up; a waiting
// verb left out here would count as done after one frame. Hold and Drag also last a time but end
// with their release, so they do not belong here.
bool ScriptCommand::Is_Wait() const {
    switch (verb) {
    case Verb::Wait:
    case Verb::Wait_Scene:
    case Verb::Wait_Active:
    case Verb::Wait_Gone:
    case Verb::Wait_Log:
    case Verb::Wait_Text:
    case Verb::Wait_Sprite:
        return true;
    default:
        return false;
    }
}

// There are three outcomes: a command, an error, or neither for a line that is blank or only a
// comment. The caller must test the error first, since an empty command alone does not tell the
// last two apart.
ScriptCommand::Parsed ScriptCommand::Parse(std::string_view line, int number) {
    const Words words = Split(line);
    if (!words.error.empty()) {
        return {std::nullopt, words.error};
    }
    if (words.list.empty()) {
        return {};
    }
    const Form* form = Form_Of(words.list.front().text);
    if (!form || words.list.front().quoted) {
        return {std::nullopt, "unknown command \"" + words.list.front().text + "\""};
    }
    ScriptCommand c;
    c.verb = form->verb;
    c.number = number;
    // Cut at the comment found by Split, so "tap Canvas/OK # go" is kept as "tap Canvas/OK".
    // Without a comment the position is npos and the whole line is taken.
    c.written = Trimmed(line.substr(0, words.comment));
    std::vector<Word> rest(words.list.begin() + 1, words.list.end());
    if (form->target != Target::None && !rest.empty()) {
        c.target = rest.front().text;
        rest.erase(rest.begin());
    } else if (form->target == Target::Required) {
        return {std::nullopt, std::string("usage: ") + form->usage};
    }
    // Words left over fail here too: "dump A B" takes A as its target, and B does not fit a form
    // that expects nothing more. The key's name is checked here because the table only asks for
    // some target.
    if (!Fill_Rest(*form, rest, c) || (c.verb == Verb::Key && c.target != "back")) {
        return {std::nullopt, std::string("usage: ") + form->usage};
    }
    return {std::move(c), {}};
}

} // namespace app
