#pragma once

#include <string>
#include <string_view>

namespace engine {

// What the frame being run did that may take long: a scene built, a window
// opened, a picture or a voice decoded, a file written, a screenshot. The
// parts that do it add a note; the owner of the frame loop takes the notes
// after each frame and logs them with a frame that ran long, so that a slow
// frame says what it did. Notes of the same kind are counted, not repeated,
// and a frame keeps at most a few kinds. Only the thread that takes the notes
// (the frame loop's) adds them: work done on another thread while a frame
// runs is not the frame's (the frame waiting for it is, where it waits).
class FrameNotes {
public:
    static void Add(std::string_view what);
    // "scene TTitle_Scene built, picture decoded x3"; "" when nothing was noted.
    // Clears the notes.
    static std::string Take();
};

} // namespace engine
