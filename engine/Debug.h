#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The debug log: one sink, no levels. Every part of the program writes its
// lines here; the program that runs it decides where they go (stderr by
// default, a file, a test's buffer). Safe to call from any thread: the
// receive thread logs too.
class Debug {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void Log(std::string_view line);

    // Replaces the sink; an empty sink restores stderr. Returns the previous one.
    static Sink SetSink(Sink sink);
};

} // namespace engine
