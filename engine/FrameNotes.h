#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// What the frame being run did that may take long: a scene built, a window
// opened, a picture or a voice decoded, a file written, a screenshot. The
// parts that do it add a note, with the time it took where they measure it;
// the owner of the frame loop takes the notes after each frame and logs them
// with a frame that ran long, so that a slow frame says what it did. Notes of
// the same kind are counted and their times added, not repeated, and a frame
// keeps at most a few kinds. Only the thread that takes the notes (the frame
// loop's) adds them: work done on another thread while a frame runs is not
// the frame's (the frame waiting for it is, where it waits).
class FrameNotes {
public:
    static void Add(std::string_view what, double ms = 0);
    // "scene Title built (12.3 ms), picture decoded x3"; "" when nothing was
    // noted. Clears the notes.
    static std::string Take();

    // Notes `what` with the time from here to the end of the scope.
    class Timed {
    public:
        explicit Timed(std::string what) : what_(std::move(what)), start_(std::chrono::steady_clock::now()) {}
        ~Timed();
        Timed(const Timed&) = delete;
        Timed& operator=(const Timed&) = delete;

    private:
        std::string what_;
        std::chrono::steady_clock::time_point start_;
    };
};

} // namespace engine
