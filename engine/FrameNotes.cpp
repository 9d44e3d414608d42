/*
 * Gathers labelled counts and times in a small fixed table behind one mutex and turns them into a
 * line of text. Add merges into the entry with the same label or opens a new one, Take formats the
 * entries and empties the table, and a Timed object calls Add when its scope ends. Take also
 * records its calling thread, and from then on Add ignores the others.
 */
#include "engine/FrameNotes.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <thread>

namespace engine {

namespace {

constexpr std::size_t kKinds = 8;

struct Note {
    std::string what;
    int count = 0;
    double ms = 0;
};

struct State {
    std::mutex mutex;
    std::array<Note, kKinds> notes;
    std::size_t used = 0;
    int dropped = 0;      // notes of kinds beyond the first kKinds
    std::thread::id loop; // the thread that takes the notes; none before the first Take
};

State& S() {
    static State state;
    return state;
}

} // namespace

void FrameNotes::Add(std::string_view what, double ms) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.loop != std::thread::id() && s.loop != std::this_thread::get_id()) {
        return;
    }
    for (std::size_t i = 0; i < s.used; ++i) {
        if (s.notes[i].what == what) {
            ++s.notes[i].count;
            s.notes[i].ms += ms;
            return;
        }
    }
    // Only a label not yet in the table gets here: with eight stored, a ninth is just counted, and
    // so is each repeat of it.
    if (s.used == kKinds) {
        ++s.dropped;
        return;
    }
    s.notes[s.used].what.assign(what);
    s.notes[s.used].count = 1;
    s.notes[s.used].ms = ms;
    ++s.used;
}

std::string FrameNotes::Take() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.loop = std::this_thread::get_id();
    std::string text;
    for (std::size_t i = 0; i < s.used; ++i) {
        text += (i == 0 ? "" : ", ") + s.notes[i].what;
        if (s.notes[i].count > 1) {
            text += " x" + std::to_string(s.notes[i].count);
        }
        // Untimed notes sum to 0 and show no duration; two notes of 12.34 and 1 ms print as x2
        // (13.3 ms).
        if (s.notes[i].ms > 0) {
            char took[32];
            std::snprintf(took, sizeof took, " (%.1f ms)", s.notes[i].ms);
            text += took;
        }
    }
    if (s.dropped > 0) {
        text += ", " + std::to_string(s.dropped) + " more";
    }
    // The old strings stay in place; Add overwrites them by index.
    s.used = 0;
    s.dropped = 0;
    return text;
}

FrameNotes::Timed::~Timed() {
    Add(what_, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
}

} // namespace engine
