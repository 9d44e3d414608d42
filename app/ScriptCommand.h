#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// One line of a script, parsed.
//
// Words are separated by spaces or tabs. A word in double quotes keeps its
// spaces (\" and \\ stand for a quote and a backslash inside it); an unquoted
// word that begins with # starts a comment that runs to the end of the line.
// A TEXT is the rest of the line's words joined by one space; where a command
// takes [SECONDS] after its TEXT, a last unquoted word that is a number is
// the time-out when at least one word of text comes before it, so
// `wait-log Ret_Login 5` waits 5 s for "Ret_Login" and `wait-text P 52000`
// waits the default time for "52000" (quote a text that ends in a number:
// `wait-log "round 2"`).
//
// `drag PATH DX DY [SECONDS]` presses at the object's centre, moves the
// pointer by (DX, DY) canvas units (y up: a positive DY moves it up, which
// scrolls a list toward its end) evenly over SECONDS (kDefault_Drag when
// left out) and releases it there.
struct ScriptCommand {
    enum class Verb {
        Wait,
        Wait_Scene,
        Wait_Active,
        Wait_Gone,
        Wait_Log,
        Wait_Text,
        Wait_Sprite,
        Tap,
        Hold,
        Drag,
        Key,
        Type,
        Dump,
        Screenshot,
        Quit,
    };

    static constexpr double kDefault_Timeout = 10;
    // A finger's quick swipe.
    static constexpr double kDefault_Drag = 0.25;

    Verb verb = Verb::Quit;
    int number = 0;      // the line number, from 1
    std::string written; // the command as written, without its comment
    std::string target;  // PATH, the scene NAME, the key or the FILE
    std::string text;    // TEXT
    double seconds = 0;  // the time of `wait` and `drag`, the time-out of the other waits
    double dx = 0;       // how far `drag` moves the pointer
    double dy = 0;

    bool Is_Wait() const;

    struct Parsed;
    static Parsed Parse(std::string_view line, int number);
};

struct ScriptCommand::Parsed {
    std::optional<ScriptCommand> command; // none: a blank line or a comment, or an error
    std::string error;                    // why the line is not a command
};

} // namespace app
