#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Keeps one connection from filling the log: of each kind of line only the
// first few are written, the rest are counted and reported in one line per
// kind when the connection goes. Kinds past the first few dozen share one
// count.
class LogLimiter {
public:
    static constexpr int kLinesPerKind = 3;
    static constexpr std::size_t kKinds = 24;

    // True when a line of this kind may be written (at most `lines` of
    // it); counts it otherwise.
    bool Allow(std::string_view kind, int lines = kLinesPerKind);
    // Writes the line ("server: " + who + ": " + text) when its kind may be.
    void Log(std::string_view kind, const std::string& who, const std::string& text,
             int lines = kLinesPerKind);
    // One line per kind with lines held back, "server: <who>: N more lines of
    // \"<kind>\" not logged"; none when nothing was held back.
    void LogHeldBack(const std::string& who) const;
    long HeldBack() const;

private:
    struct Kind {
        std::string name;
        int written = 0;
        long held = 0;
    };
    Kind& Find(std::string_view kind);
    std::vector<Kind> FKinds;
};

} // namespace server
