/*
 * Runs coroutines that belong to a component and checks in which frame each wait ends and what
 * stops them. StartCoroutine runs a sequence at once up to its first wait, and each headless step
 * then advances time, runs the updates and resumes the sequences that are due. A sequence ends by
 * finishing, by being stopped, by throwing, or when its owner is deactivated or destroyed. The
 * tests see this through logs, counters and a guard object inside the coroutine frame. Frame
 * numbers count from the reset, so the expected values depend on every step taken before.
 */
#include "engine/Sequence.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using engine::headless::Headless;

namespace {

// Adds nothing to Component and serves as something for sequences to belong to.
class Owner : public Component {};

// Counts live sequence frames through a local: a stopped sequence must
// release its locals.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    ~Alive() { --*count; }
};

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        obj = GameObject::Create("Owner", SceneManager::Active().Canvas());
        owner = obj->AddComponent<Owner>();
    }
    void TearDown() override { Headless::Reset(); }
    GameObject* obj = nullptr;
    Owner* owner = nullptr;
    // Counters the sequences of a test write to; members, so that sequences
    // still running when the test body ends (stopped by TearDown) find them.
    int alive = 0;
    int steps = 0;
    int mine = 0;
    int theirs = 0;
};

// The frame (Time::frameCount) in which the sequence resumed after one await.
struct WaitCase {
    const char* name;
    // Builds the sequence for a given list, so that each case can have a fresh one.
    std::function<Sequence(std::vector<int>&)> make;
    float dt;
    double real_dt;
    // Counted from the reset, where the frame count is 0.
    int resumed_in_frame;
};

// The list is held by reference across the wait, so it has to outlive the sequence.
Sequence AfterWait(std::vector<int>& frames, float s) {
    co_await Wait(s);
    frames.push_back(Time::frameCount());
}
Sequence AfterRealtime(std::vector<int>& frames, double s) {
    co_await WaitRealtime(s);
    frames.push_back(Time::frameCount());
}
Sequence AfterNextFrame(std::vector<int>& frames) {
    co_await NextFrame();
    frames.push_back(Time::frameCount());
}

TEST_F(SequenceTest, EachWaitResumesInTheRightFrame) {
    // At 0.25 s a frame, 0.5 s of game time ends in frame 2, even when 5 s of real time pass in
    // each. The real-time case is the reverse: one frame brings 0.5 s of real time and just 0.01 s
    // of game time, so it ends in frame 1.
    const WaitCase cases[] = {
        {"0.5 s of game time at 0.25 s frames", [](auto& f) { return AfterWait(f, 0.5f); }, 0.25f, 0.25, 2},
        {"game time ignores real time", [](auto& f) { return AfterWait(f, 0.5f); }, 0.25f, 5.0, 2},
        {"Wait(0) still takes a frame", [](auto& f) { return AfterWait(f, 0); }, 0.25f, 0.25, 1},
        {"real time ignores game time", [](auto& f) { return AfterRealtime(f, 0.5); }, 0.01f, 0.5, 1},
        {"one frame", [](auto& f) { return AfterNextFrame(f); }, 0.25f, 0.25, 1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the frame count back to 0 and drops the old scene, so the owner has to be made
        // again.
        Headless::Reset();
        obj = GameObject::Create("Owner", SceneManager::Active().Canvas());
        owner = obj->AddComponent<Owner>();
        std::vector<int> frames;
        owner->StartCoroutine(c.make(frames));
        for (int i = 0; i < 4; ++i) {
            Headless::Step(c.dt, c.real_dt);
        }
        // Comparing the whole list also shows that the sequence resumed just once in the four
        // frames.
        EXPECT_EQ(frames, std::vector<int>{c.resumed_in_frame});
    }
}

// Marks the frame's Update so a sequence can see where in the frame it runs.
class UpdateMark : public Component {
public:
    int updated_frame = 0;

protected:
    void Update() override { updated_frame = Time::frameCount(); }
};

TEST_F(SequenceTest, SequencesRunAfterUpdatesAndEndOfFrameAfterThat) {
    auto* mark = obj->AddComponent<UpdateMark>();
    std::vector<std::string> log;
    // The lambda's captures live in the lambda object, not in the coroutine frame. It has to stay
    // alive while the sequence runs, which is why it has a name here.
    auto seq = [&]() -> Sequence {
        log.push_back("start frame " + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("resumed after update " + std::to_string(mark->updated_frame));
        co_await EndOfFrame();
        log.push_back("end of frame " + std::to_string(Time::frameCount()));
        co_await EndOfFrame();
        log.push_back("end of frame " + std::to_string(Time::frameCount()));
    };
    owner->StartCoroutine(seq());
    Headless::Frames(3);
    // The first end of frame falls in frame 1, where the sequence resumed. The second wait is
    // asked for when that point has been reached, so it ends in frame 2.
    EXPECT_EQ(log, (std::vector<std::string>{"start frame 0", "resumed after update 1", "end of frame 1",
                                             "end of frame 2"}));
}

TEST_F(SequenceTest, UntilAndPollableObjectsAndChildSequences) {
    bool flag = false;
    // Awaited directly below: an object with a Done method is polled until it returns true.
    struct Request {
        bool done = false;
        bool Done() const { return done; }
    } request;
    std::vector<std::string> log;
    auto child = [&]() -> Sequence {
        co_await Wait(0.5f);
        log.push_back("child done at " + std::to_string(Time::frameCount()));
    };
    auto seq = [&]() -> Sequence {
        co_await Until([] { return true; }); // already true: no wait
        log.push_back("until-true at " + std::to_string(Time::frameCount()));
        co_await Until([&] { return flag; });
        log.push_back("flag at " + std::to_string(Time::frameCount()));
        co_await request;
        log.push_back("request at " + std::to_string(Time::frameCount()));
        co_await child();
        log.push_back("after child at " + std::to_string(Time::frameCount()));
    };
    owner->StartCoroutine(seq());
    Headless::Step(0.25f);
    flag = true;
    Headless::Step(0.25f);
    Headless::Step(0.25f);
    request.done = true;
    Headless::Frames(5, 0.25f);
    // The flag is set after frame 1 and seen in frame 2. The request is done after frame 3 and
    // seen in frame 4, where the child starts. Its 0.5 s end in frame 6, and the parent goes on
    // one frame later, in frame 7.
    EXPECT_EQ(log, (std::vector<std::string>{"until-true at 0", "flag at 2", "request at 4",
                                             "child done at 6", "after child at 7"}));
    EXPECT_EQ(owner->RunningCoroutines(), 0u);
}

TEST_F(SequenceTest, SeveralRunInterleaved) {
    std::vector<std::string> log;
    // The name is taken by value, so the coroutine frame keeps its own copy after the call
    // returns.
    auto ticker = [&](std::string name, float every, int times) -> Sequence {
        for (int i = 0; i < times; ++i) {
            co_await Wait(every);
            log.push_back(name + std::to_string(i));
        }
    };
    owner->StartCoroutine(ticker("a", 0.25f, 4));
    owner->StartCoroutine(ticker("b", 0.5f, 2));
    Headless::Frames(4, 0.25f);
    // In frames 2 and 4 both are due, and "a", which was started first, runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b0", "a2", "a3", "b1"}));
}

// Has no end of its own, so the guard's count goes down only when the coroutine frame is destroyed
// from outside.
Sequence Forever(int* alive, int* steps) {
    Alive guard(alive);
    for (;;) {
        co_await NextFrame();
        ++*steps;
    }
}

TEST_F(SequenceTest, StopAllStopsOnlyTheOwnersSequencesAndReleasesThem) {
    GameObject* other_obj = GameObject::Create("Other", SceneManager::Active().Canvas());
    auto* other = other_obj->AddComponent<Owner>();
    owner->StartCoroutine(Forever(&alive, &mine));
    owner->StartCoroutine(Forever(&alive, &mine));
    other->StartCoroutine(Forever(&alive, &theirs));
    Headless::Step();
    EXPECT_EQ(alive, 3);
    owner->StopAllCoroutines();
    EXPECT_EQ(alive, 1) << "the stopped frames are destroyed at once";
    Headless::Frames(2);
    // Two sequences with one step each before the stop. The other owner's sequence has one step
    // before it and two after, which makes 3.
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 3);
    EXPECT_EQ(owner->RunningCoroutines(), 0u);
    EXPECT_EQ(other->RunningCoroutines(), 1u);
}

TEST_F(SequenceTest, StopOneById) {
    SequenceId a = owner->StartCoroutine(Forever(&alive, &steps));
    owner->StartCoroutine(Forever(&alive, &steps));
    owner->StopCoroutine(a);
    EXPECT_FALSE(SequenceRunner::IsRunning(a));
    Headless::Step();
    // The first was stopped before any step, so just the second adds to the count.
    EXPECT_EQ(steps, 1);
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheOwnerStopsThemDisablingDoesNot) {
    GameObject* panel = GameObject::Create("Panel", SceneManager::Active().Canvas());
    // Makes the owner a child of the panel, so that what happens to the panel has to reach it from
    // above.
    obj->SetParent(panel);

    owner->StartCoroutine(Forever(&alive, &steps));
    owner->SetEnabled(false);
    Headless::Step();
    EXPECT_EQ(steps, 1) << "a disabled component's sequences go on";
    owner->SetEnabled(true);

    panel->SetActive(false); // an ancestor
    EXPECT_EQ(alive, 0);
    panel->SetActive(true);
    Headless::Step();
    EXPECT_EQ(steps, 1) << "re-activation does not bring them back";

    owner->StartCoroutine(Forever(&alive, &steps));
    GameObject::Destroy(panel);
    EXPECT_EQ(alive, 0);
}

TEST_F(SequenceTest, AnInactiveOwnerStartsNothing) {
    obj->SetActive(false);
    // An id of 0 means that nothing was started.
    EXPECT_EQ(owner->StartCoroutine(Forever(&alive, &steps)), 0u);
    EXPECT_EQ(alive, 0);
}

TEST_F(SequenceTest, ASequenceMayStopOrDestroyItsOwnOwner) {
    std::vector<std::string> log;
    auto stopper = [&]() -> Sequence {
        co_await NextFrame();
        owner->StopAllCoroutines();
        log.push_back("still running until the next await");
        co_await NextFrame();
        log.push_back("never");
    };
    owner->StartCoroutine(stopper());
    Headless::Frames(3);
    // Stopping from inside does not cut the running code short. The sequence goes on to its next
    // wait and is not resumed from there.
    EXPECT_EQ(log, std::vector<std::string>{"still running until the next await"});

    auto destroyer = [&]() -> Sequence {
        co_await Wait(0.1f);
        // The owner goes with its object, so the code after this must not touch either of them.
        GameObject::Destroy(obj);
        co_await NextFrame();
        log.push_back("never after destroy");
    };
    owner->StartCoroutine(destroyer());
    Headless::Frames(10);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(SequenceRunner::Count(), 0u);
}

TEST_F(SequenceTest, AHandedOverLambdaKeepsItsCapturesAliveAcrossWaits) {
    std::vector<std::string> log;
    // The lambda itself is handed over, not the result of calling it, so the runner can keep the
    // captures alive. A text of 200 characters is too long for the usual small-string buffer and
    // lies on the heap, where a lost capture is more likely to show.
    owner->StartCoroutine([&log, text = std::string(200, 'x')]() -> Sequence {
        co_await NextFrame();
        log.push_back(text);
        co_await Wait(0.1f);
        log.push_back(text.substr(0, 3));
    });
    Headless::Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{std::string(200, 'x'), "xxx"}));
}

TEST_F(SequenceTest, StoppingASequenceStopsTheOneItAwaits) {
    auto parent = [this]() -> Sequence { co_await Forever(&alive, &steps); };
    // Starting runs the parent up to its wait and the awaited sequence with it, so the guard is
    // counted before any step.
    SequenceId id = owner->StartCoroutine(parent);
    EXPECT_EQ(alive, 1);
    owner->StopCoroutine(id);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(owner->RunningCoroutines(), 0u);
}

TEST_F(SequenceTest, AnExceptionEndsTheSequenceAndStaysInTheFrame) {
    auto failing = []() -> Sequence {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    owner->StartCoroutine(failing());
    EXPECT_NO_THROW(Headless::Step());
    EXPECT_EQ(owner->RunningCoroutines(), 0u);
    // The exception does not reach the caller of Step. It ends the sequence and leaves the owner
    // disabled, and the next frame runs as usual.
    EXPECT_FALSE(owner->enabled());
    EXPECT_NO_THROW(Headless::Step());
}

} // namespace
