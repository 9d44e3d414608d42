/*
 * Runs coroutines as timed sequences for their owning components. Start puts the handle into an
 * entry of one shared list and resumes it at once. A co_await goes through await_transform, which
 * records in the promise what is awaited; Tick later checks that record and resumes the entry when
 * it is due. Finish destroys the coroutine of a sequence that has ended or been stopped, but the
 * entry stays listed until Compact, so that loops by index keep their place.
 */
#include "engine/Sequence.h"

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Fault.h"
#include "engine/Time.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

namespace {

struct Entry {
    SequenceId id = 0;
    Component* owner = nullptr;
    Sequence::Handle handle;
    std::shared_ptr<void> keep;
    int suspended_frame = 0;
    bool suspended_at_end = false; // suspended during the end-of-frame pass
    bool running = false;
    bool stopped = false;
    bool finished = false;

    bool Live() const { return !stopped && !finished; }
};

struct RunnerState {
    // Entries are held by pointer, so an Entry* stays good when a sequence starts another and the
    // vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
    SequenceId next_id = 0;
    bool at_end = false;      // the end-of-frame pass is running
    Entry* current = nullptr; // the sequence whose await is being set up
};

RunnerState& R() {
    static RunnerState state;
    return state;
}

Entry* FindLive(SequenceId id) {
    for (auto& e : R().entries) {
        if (e->id == id && e->Live()) {
            return e.get();
        }
    }
    return nullptr;
}

// An entry still running is spared, because Resume goes on using it once the coroutine returns.
void Compact() {
    auto& list = R().entries;
    std::erase_if(list, [](const std::unique_ptr<Entry>& e) { return !e->Live() && !e->running; });
}

} // namespace

// ---- Sequence ----

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) {
        handle_.destroy();
    }
}

using Kind = Sequence::WaitState::Kind;

Sequence::Awaiter Sequence::promise_type::await_transform(Wait w) {
    // The deadline is absolute: a Wait of 2 begun at game time 5 is due at 7.
    wait = {Kind::GameTime, Time::time() + w.seconds, {}, 0};
    return {false};
}

Sequence::Awaiter Sequence::promise_type::await_transform(WaitRealtime w) {
    wait = {Kind::RealTime, Time::realtimeSinceStartup() + w.seconds, {}, 0};
    return {false};
}

Sequence::Awaiter Sequence::promise_type::await_transform(NextFrame) {
    wait = {Kind::Frame, 0, {}, 0};
    return {false};
}

Sequence::Awaiter Sequence::promise_type::await_transform(EndOfFrame) {
    wait = {Kind::EndOfFrame, 0, {}, 0};
    return {false};
}

Sequence::Awaiter Sequence::promise_type::await_transform(Until u) {
    return PollAwait(std::move(u.predicate));
}

Sequence::Awaiter Sequence::promise_type::PollAwait(std::function<bool()> poll) {
    // Asked once right here; if it is already true, the awaiter reports ready and the sequence
    // goes on without suspending.
    if (poll()) {
        wait = {};
        return {true};
    }
    wait = {Kind::Poll, 0, std::move(poll), 0};
    return {false};
}

Sequence::Awaiter Sequence::promise_type::await_transform(Sequence&& child) {
    Entry* self = R().current;
    // The child runs up to its first wait inside this call. An id of 0 means it ended at once or
    // did not start, so the parent goes on without waiting.
    SequenceId id = self ? SequenceRunner::Start(self->owner, std::move(child)) : 0;
    R().current = self;
    if (id == 0) {
        wait = {};
        return {true};
    }
    wait = {Kind::Child, 0, {}, id};
    return {false};
}

// ---- SequenceRunner ----

void SequenceRunner::Adjust(Component* owner, int delta) {
    if (owner) {
        owner->sequences_ += delta;
    }
}

void SequenceRunner::Finish(void* p) {
    auto* e = static_cast<Entry*>(p);
    if (e->handle) {
        // Taking the handle out first makes a second call for the same entry do nothing, even one
        // from a destructor run by destroy().
        Sequence::Handle h = std::exchange(e->handle, {});
        // Read before destroy(), since the promise lives in the coroutine's frame.
        SequenceId child = h.promise().wait.kind == Kind::Child ? h.promise().wait.child : 0;
        h.destroy();
        // Released after the frame, whose code and locals may still refer to the lambda kept here.
        e->keep.reset();
        Adjust(e->owner, -1);
        if (child != 0) {
            Stop(child);
        }
    }
}

void SequenceRunner::Resume(void* p) {
    auto* e = static_cast<Entry*>(p);
    RunnerState& r = R();
    // Saved and put back because calls nest: a sequence that starts or awaits another gets here
    // again before its own resume returns.
    Entry* outer = r.current;
    r.current = e;
    // While this is set, Stop and StopAll only mark the entry, since a coroutine must not be
    // destroyed while it executes. Finish then follows below, when control is back.
    e->running = true;
    e->handle.resume();
    e->running = false;
    r.current = outer;
    e->suspended_frame = Time::frameCount();
    e->suspended_at_end = r.at_end;
    std::exception_ptr error;
    if (e->handle.done()) {
        e->finished = true;
        // Copied out of the promise, which Finish destroys before the error is reported.
        error = e->handle.promise().error;
    }
    if (!e->Live()) {
        Finish(e);
    }
    if (error) {
        Fault::Report(e->owner, "a timed sequence", error);
    }
}

SequenceId SequenceRunner::Start(Component* owner, Sequence seq, std::shared_ptr<void> keep) {
    Sequence::Handle h = seq.Release();
    if (!h) {
        return 0;
    }
    if (!owner || !owner->isActiveAndEnabled()) {
        if (owner && owner->gameObject()) {
            Debug::Log("StartCoroutine: " + owner->name() + " is not active; the sequence does not run");
        }
        // Release took the handle from seq, so a refused sequence has to be destroyed by hand.
        h.destroy();
        return 0;
    }
    RunnerState& r = R();
    auto entry = std::make_unique<Entry>();
    Entry* e = entry.get();
    e->id = ++r.next_id;
    e->owner = owner;
    e->handle = h;
    e->keep = std::move(keep);
    r.entries.push_back(std::move(entry));
    // Counted before the first resume, because Finish subtracts one even when the sequence ends at
    // once.
    Adjust(owner, +1);
    SequenceId id = e->id;
    Resume(e);
    return e->Live() ? id : 0;
}

void SequenceRunner::Stop(SequenceId id) {
    if (Entry* e = FindLive(id)) {
        e->stopped = true;
        if (!e->running) {
            Finish(e);
        }
    }
}

void SequenceRunner::StopAll(Component* owner) {
    // Goes by index and reads the size anew, because Finish runs destructors of the sequence's
    // locals, and these may start sequences and grow the list.
    for (std::size_t i = 0; i < R().entries.size(); ++i) {
        Entry* e = R().entries[i].get();
        if (e->owner == owner && e->Live()) {
            e->stopped = true;
            if (!e->running) {
                Finish(e);
            }
        }
    }
}

bool SequenceRunner::IsRunning(SequenceId id) {
    return FindLive(id) != nullptr;
}

std::size_t SequenceRunner::Count() {
    return std::count_if(R().entries.begin(), R().entries.end(), [](auto& e) { return e->Live(); });
}

std::size_t SequenceRunner::Count(const Component* owner) {
    return std::count_if(R().entries.begin(), R().entries.end(),
                         [owner](auto& e) { return e->owner == owner && e->Live(); });
}

void SequenceRunner::Tick(Phase phase) {
    RunnerState& r = R();
    // Frame and clocks are read once, so the whole pass is judged against the same moment.
    const int frame = Time::frameCount();
    const double game = Time::time();
    const double real = Time::realtimeSinceStartup();
    // Clears at_end on leaving the function, also when a predicate throws.
    struct EndFlag {
        bool& flag;
        ~EndFlag() { flag = false; }
    } end_flag{r.at_end};
    r.at_end = phase == Phase::EndOfFrame;
    // A sequence never resumes in the pass in which it suspended: the update
    // pass takes sequences suspended in an earlier frame, the end-of-frame
    // pass also those suspended earlier in this frame.
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        Entry* e = r.entries[i].get();
        if (!e->Live() || e->running) {
            continue;
        }
        // A sequence suspended in the update pass of frame 7 may resume in that frame's end pass;
        // one suspended in that end pass waits for frame 8.
        bool earlier = e->suspended_frame < frame ||
                       (phase == Phase::EndOfFrame && e->suspended_frame == frame && !e->suspended_at_end);
        if (!earlier) {
            continue;
        }
        const Sequence::WaitState& w = e->handle.promise().wait;
        bool ready = false;
        if (phase == Phase::EndOfFrame) {
            ready = w.kind == Kind::EndOfFrame;
        } else {
            switch (w.kind) {
            case Kind::None:
            case Kind::Frame:
                ready = true;
                break;
            case Kind::GameTime:
                ready = game >= w.until;
                break;
            case Kind::RealTime:
                ready = real >= w.until;
                break;
            case Kind::Poll:
                ready = w.poll();
                break;
            case Kind::Child:
                // A child is listed after its parent, so when it ends in this pass the parent has
                // already been looked at and resumes in a later frame.
                ready = FindLive(w.child) == nullptr;
                break;
            case Kind::EndOfFrame:
                break;
            }
        }
        if (ready && e->Live()) {
            Resume(e);
        }
    }
    Compact();
}

void SequenceRunner::Reset() {
    RunnerState& r = R();
    for (auto& e : r.entries) {
        e->stopped = true;
        if (!e->running) {
            Finish(e.get());
        }
    }
    Compact();
}

} // namespace engine
