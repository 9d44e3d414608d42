#pragma once

#include <optional>
#include <string>

namespace app {

// Where the script driver's command lines come from: a file or a pipe
// (ScriptReader), or a player of the app's own that decides each line from
// the scene (Autoplay). The driver asks for a line only while no command runs.
class ScriptSource {
public:
    virtual ~ScriptSource() = default;

    // The next whole line, waiting up to timeout_ms for it (-1: as long as it
    // takes); none when there is none yet or the lines have ended.
    virtual std::optional<std::string> Next(int timeout_ms) = 0;
    // Every line was given and no more will come.
    virtual bool ended() const = 0;
    // Why the lines ended early ("" when they just ended).
    virtual const std::string& error() const = 0;
    // The number of the line Next returned last, from 1.
    virtual int line() const = 0;
};

} // namespace app
