#pragma once

#include "app/ScriptSource.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app {

// The lines of a script as they arrive: from a file, or from standard input
// where another program may write one command, read what the app printed and
// only then write the next. Nothing waits longer than the caller allows, so
// frames go on while the writer thinks.
class ScriptReader : public ScriptSource {
public:
    // "-" is standard input. Null when the file cannot be opened.
    static std::unique_ptr<ScriptReader> Open(const std::filesystem::path& file);
    ~ScriptReader() override;
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // The next whole line (without its end), waiting up to timeout_ms for it
    // (-1: as long as it takes); none when it has not arrived yet or the
    // input has ended. The last line counts also without a line end.
    std::optional<std::string> Next(int timeout_ms) override;
    // The input has ended and every line was read.
    bool ended() const override { return ended_ && buffer_.empty(); }
    // Why the input ended early ("" when it just ended).
    const std::string& error() const override { return error_; }
    // The number of the line Next returned last, from 1.
    int line() const override { return line_; }

private:
    ScriptReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
    std::optional<std::string> Take_Line();
    // Reads what has arrived; false when nothing came within the time.
    bool Fill(int timeout_ms);

    int fd_;
    bool owned_;
    bool ended_ = false;
    std::string buffer_;
    std::string error_;
    int line_ = 0;
};

} // namespace app
