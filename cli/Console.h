#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

// One command line: its first word, the words after it, and the raw text
// after the first word (for commands whose last argument holds spaces, such
// as a JSON body).
struct Command_Line {
    std::string Name;
    std::vector<std::string> Words;
    std::string Rest;

    // The text after the first n words of the arguments.
    std::string Rest_After(std::size_t n) const;
};

// A command that cannot be carried out; Run prints "error: <command>: <what>"
// (Execute puts the command's name in front unless the text begins with it).
class Command_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The protocol console: reads commands one per line, runs them through a
// table of handlers, and keeps the frame loop going at about 60 frames per
// second while it waits. Every output line has a prefix ("log:", "event:",
// "state:", "error:") and is flushed at once; lines from the receive thread
// and the main thread never interleave.
class Console {
public:
    using Handler = std::function<void(Console&, const Command_Line&)>;
    // The kept state of one area as one JSON object.
    using State_Printer = std::function<std::string()>;
    using Frame_Fn = std::function<void()>;

    static constexpr double Frame_Seconds = 1.0 / 60.0;

    explicit Console(std::ostream& out);

    // The table of commands; a later command of the same name replaces it.
    // arguments and description make its line of "help".
    void Add_Command(const std::string& name, const std::string& arguments, const std::string& description,
                     Handler handler);
    // The areas that "state AREA" prints.
    void Add_State(const std::string& name, State_Printer printer);
    // What one frame does.
    void Set_Frame(Frame_Fn frame) { FFrame = std::move(frame); }

    // Runs commands from the file descriptor until "quit" or the end of the
    // input and returns the exit code: 0 after quit or the end, 1 after a
    // failed wait or, unless interactive, a command that failed. While no
    // command is waiting, frames keep running.
    int Run(int fd, bool interactive);
    // Runs one command line (blank lines and "#" comments do nothing).
    // Throws Command_Error; returns false for "quit".
    bool Execute(const std::string& line);

    // Runs frames for that long.
    void Run_Frames(double seconds);
    // Runs frames until done() or the time is up; whether done() became true.
    bool Run_Frames_Until(const std::function<bool()>& done, double seconds);
    void Frame();

    // One output line "<prefix>: <text>", flushed; safe from any thread.
    void Print(std::string_view prefix, std::string_view text);

    // Ends Run with this exit code after the current command.
    void Exit(int code);

    // Text that "help" prints after the commands, one or more whole lines.
    void Add_Notes(const std::string& lines) { FNotes += lines; }
    // The usage lines of every command, then the notes.
    std::string Usage() const;
    // One line per row: the first column padded to the widest, two spaces, the second.
    static std::string Columns(const std::vector<std::pair<std::string, std::string>>& rows,
                               const std::string& indent = "");
    const std::map<std::string, State_Printer>& States() const { return FStates; }

private:
    struct Entry {
        std::string Arguments;
        std::string Description;
        Handler Fn;
    };

    void Wait_For_Input(int fd, std::chrono::steady_clock::time_point until);
    // Whether SIGINT or SIGTERM asked to stop; the first time, the exit code
    // becomes 128 + the signal.
    bool Stop_Requested();

    std::ostream& FOut;
    std::mutex FOut_Lock;
    std::map<std::string, Entry> FCommands;
    std::map<std::string, State_Printer> FStates;
    std::string FNotes;
    Frame_Fn FFrame;
    std::chrono::steady_clock::time_point FNext_Frame;
    int FExit_Code = -1;
};

} // namespace cli
