// The notes a slow frame is logged with: kinds counted with their times
// added, a cap on kinds, and only the frame loop's thread noted.

#include "engine/FrameNotes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using engine::FrameNotes;

TEST(FrameNotes, KindsAreCountedWithTheirTimesAndTakenOnce) {
    FrameNotes::Take(); // this thread takes the notes
    FrameNotes::Add("template A built", 1.5);
    FrameNotes::Add("log line");
    FrameNotes::Add("template A built", 2.0);
    FrameNotes::Add("log line");
    EXPECT_EQ(FrameNotes::Take(), "template A built x2 (3.5 ms), log line x2");
    EXPECT_EQ(FrameNotes::Take(), "");
    for (int i = 0; i < 10; ++i) {
        FrameNotes::Add("kind " + std::to_string(i));
    }
    EXPECT_EQ(FrameNotes::Take(), "kind 0, kind 1, kind 2, kind 3, kind 4, kind 5, kind 6, kind 7, 2 more");
}

TEST(FrameNotes, WorkOfOtherThreadsIsNotTheFrames) {
    FrameNotes::Take();
    std::thread other([] {
        FrameNotes::Add("picture decoded");
        const FrameNotes::Timed noted("picture copied");
    });
    other.join();
    { const FrameNotes::Timed noted("scene Title built"); }
    const std::string notes = FrameNotes::Take();
    EXPECT_EQ(notes.rfind("scene Title built", 0), 0u) << notes;
    EXPECT_EQ(notes.find("picture"), std::string::npos) << notes;
}

} // namespace
