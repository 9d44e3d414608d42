/*
 * Runs a table of commands and a paced frame loop together. Run gathers bytes into a buffer, cuts
 * off whole lines and hands each to Execute, which splits it and calls the handler from the table;
 * while no line is waiting it calls Frame. A handler that has to wait runs frames itself through
 * Run_Frames_Until. These paths share FNext_Frame for the pace and FExit_Code for the end: the
 * code stays -1 until Exit sets it, and Run leaves its loop once it is set.
 */
#include "cli/Console.h"

#include "program/StopSignals.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

std::string_view Trim(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, such as a UTF-8 byte where char
    // is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first word; the rest keeps its inner spacing.
std::pair<std::string_view, std::string_view> First_Word(std::string_view s) {
    s = Trim(s);
    const auto end =
        std::find_if(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    const auto n = static_cast<std::size_t>(end - s.begin());
    return {s.substr(0, n), Trim(s.substr(n))};
}

Clock::duration Frame_Duration() {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Console::Frame_Seconds));
}

} // namespace

std::string Command_Line::Rest_After(std::size_t n) const {
    std::string_view rest = Rest;
    // For Rest "7 hello  there" and n = 1 this gives "hello  there" with both spaces kept; when n
    // reaches or passes the number of words, the result is empty.
    for (std::size_t i = 0; i < n && !rest.empty(); ++i) {
        rest = First_Word(rest).second;
    }
    return std::string(rest);
}

Console::Console(std::ostream& out) : FOut(out), FNext_Frame(Clock::now()) {
    Add_Command("help", "", "the commands", [](Console& c, const Command_Line&) {
        std::istringstream lines(c.Usage());
        for (std::string line; std::getline(lines, line);) {
            c.Print("help", line);
        }
    });
    Add_Command("quit", "", "end with exit code 0", [](Console& c, const Command_Line&) { c.Exit(0); });
    Add_Command("wait", "SECONDS", "run frames for that long", [](Console& c, const Command_Line& cmd) {
        if (cmd.Words.size() != 1) {
            throw Command_Error("usage: wait SECONDS");
        }
        char* end = nullptr;
        const double seconds = std::strtod(cmd.Words[0].c_str(), &end);
        // The parse must reach the end of the word, so "5s" fails; the negated comparison also
        // rejects NaN, and one day is the upper limit.
        if (*end != '\0' || !(seconds >= 0) || seconds > 86400) {
            throw Command_Error("bad number of seconds \"" + cmd.Words[0] + "\"");
        }
        c.Run_Frames(seconds);
    });
    Add_Command("state", "AREA", "the kept state of an area as one JSON line",
                [](Console& c, const Command_Line& cmd) {
                    std::string areas;
                    for (const auto& [name, printer] : c.States()) {
                        areas += (areas.empty() ? "" : "|") + name;
                    }
                    if (cmd.Words.size() != 1) {
                        throw Command_Error("usage: state " + areas);
                    }
                    const auto it = c.States().find(cmd.Words[0]);
                    if (it == c.States().end()) {
                        throw Command_Error("unknown area \"" + cmd.Words[0] + "\" (" + areas + ")");
                    }
                    c.Print("state", it->second());
                });
}

void Console::Add_Command(const std::string& name, const std::string& arguments,
                          const std::string& description, Handler handler) {
    FCommands[name] = Entry{arguments, description, std::move(handler)};
}

void Console::Add_State(const std::string& name, State_Printer printer) {
    FStates[name] = std::move(printer);
}

std::string Console::Usage() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, entry] : FCommands) {
        rows.emplace_back(entry.Arguments.empty() ? name : name + " " + entry.Arguments, entry.Description);
    }
    return Columns(rows) + FNotes;
}

std::string Console::Columns(const std::vector<std::pair<std::string, std::string>>& rows,
                             const std::string& indent) {
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    std::string out;
    // The pair is copied because head gets padded: next to "wait SECONDS", "help" grows from 4 to
    // 12 characters and both descriptions start in the same column.
    for (auto [head, text] : rows) {
        head.resize(width, ' ');
        out += indent + head + "  " + text + "\n";
    }
    return out;
}

void Console::Print(std::string_view prefix, std::string_view text) {
    // One line each, whatever the text holds.
    std::string line;
    line.reserve(prefix.size() + text.size() + 3);
    line.append(prefix).append(": ");
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    line += '\n';
    // The line is complete by now, so the lock covers only the write and the flush, and a line
    // from another thread comes wholly before or after it.
    std::lock_guard lock(FOut_Lock);
    FOut << line;
    FOut.flush();
}

void Console::Exit(int code) {
    // The first code wins: after Exit(1) a later Exit(0) changes nothing.
    if (FExit_Code < 0) {
        FExit_Code = code;
    }
}

bool Console::Execute(const std::string& line) {
    const auto text = Trim(line);
    if (text.empty() || text.front() == '#') {
        return true;
    }
    const auto [name, rest] = First_Word(text);
    Command_Line cmd;
    cmd.Name = std::string(name);
    cmd.Rest = std::string(rest);
    for (std::string_view r = rest; !r.empty();) {
        auto [word, after] = First_Word(r);
        cmd.Words.emplace_back(word);
        r = after;
    }
    const auto it = FCommands.find(cmd.Name);
    if (it == FCommands.end()) {
        throw Command_Error("unknown command \"" + cmd.Name + "\" (try help)");
    }
    try {
        it->second.Fn(*this, cmd);
    } catch (const Command_Error& e) {
        // Every error names its command, also one thrown by a shared argument reader.
        const std::string what = e.what();
        // A "usage: wait SECONDS" thrown by wait becomes "wait: usage: wait SECONDS", while a text
        // that already starts with "wait:" passes unchanged.
        if (what.starts_with(cmd.Name + ":")) {
            throw;
        }
        throw Command_Error(cmd.Name + ": " + what);
    }
    return FExit_Code < 0;
}

void Console::Frame() {
    // Taken before the sleep, so an early call keeps the pace of the due time: with a frame due at
    // 100 ms, a call at 90 sets the next to about 117, and a call at 150 sets it to about 167.
    const auto now = Clock::now();
    if (FNext_Frame > now) {
        std::this_thread::sleep_until(FNext_Frame);
    }
    // A late frame does not make the next ones come faster.
    FNext_Frame = std::max(FNext_Frame, now) + Frame_Duration();
    if (FFrame) {
        FFrame();
    }
}

void Console::Run_Frames(double seconds) {
    Run_Frames_Until([] { return false; }, seconds);
}

bool Console::Stop_Requested() {
    if (!program::StopSignals::Requested()) {
        return false;
    }
    // The log line and the code come only while no exit code is set, so a signal is reported once
    // and does not replace an earlier code.
    if (FExit_Code < 0) {
        Print("log", "stopping on signal " + std::to_string(program::StopSignals::Signal()));
        Exit(program::StopSignals::Exit_Code());
    }
    return true;
}

bool Console::Run_Frames_Until(const std::function<bool()>& done, double seconds) {
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end && !Stop_Requested()) {
        Frame();
        if (done()) {
            return true;
        }
    }
    // When time runs out, done() is asked again right after the last frame, so it must bear two
    // calls in a row; with 0 seconds this is its only call.
    return done();
}

void Console::Wait_For_Input(int fd, Clock::time_point until) {
    // A frame already due clamps to 0, so poll returns at once; otherwise arriving input ends the
    // wait early.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::clamp<long long>(ms, 0, 1000)));
}

int Console::Run(int fd, bool interactive) {
    std::string buffer;
    bool at_end = false;
    while (FExit_Code < 0 && !Stop_Requested()) {
        const auto nl = buffer.find('\n');
        // The second case runs a last line that has no newline; nl is npos then, so substr and
        // erase take the whole buffer.
        if (nl != std::string::npos || (at_end && !buffer.empty())) {
            const std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl == std::string::npos ? buffer.size() : nl + 1);
            try {
                Execute(line);
            } catch (const Command_Error& e) {
                Print("error", e.what());
                if (!interactive) {
                    Exit(1);
                }
            }
            continue;
        }
        if (at_end) {
            break;
        }
        // Nothing to do until a line arrives: keep the frames going meanwhile.
        Wait_For_Input(fd, FNext_Frame);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char chunk[4096];
            // One read may bring part of a line or several lines; the buffer keeps whatever is not
            // yet a whole line.
            const auto n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                buffer.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // Zero bytes or a real error ends the input; EINTR does not, so the loop goes
                // round and checks for a stop signal.
                at_end = true;
            }
        }
        if (Clock::now() >= FNext_Frame) {
            Frame();
        }
    }
    return FExit_Code < 0 ? 0 : FExit_Code;
}

} // namespace cli
