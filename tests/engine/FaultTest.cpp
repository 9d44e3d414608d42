/*
 * Checks that an exception thrown by a component, a click handler or a tween is logged once and
 * stops just its source while the scene runs on. The fixture builds a small tree with one
 * component that throws on demand and three that count their frames. A test arms the fault, steps
 * headless frames, then compares the counters with the captured log, so the capture has to exist
 * before the first frame runs. The scene is reached through static calls, which is why it is reset
 * on both sides of each test.
 */
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "engine/headless/Headless.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace engine;
using engine::headless::Headless;
using test_support::LogCapture;

namespace {

// Counts its frames; the healthy neighbour of every faulty one.
class Counter : public Component {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

// Throws from the step the test names, and counts the frames it got.
class Faulty : public Component {
public:
    // Both hooks may stay empty, and then the step does nothing. They receive the component itself
    // so that a hook can choose its frame from updates.
    std::function<void(Faulty&)> on_start;
    std::function<void(Faulty&)> on_update;
    int updates = 0;

protected:
    void Start() override {
        if (on_start) {
            on_start(*this);
        }
    }
    void Update() override {
        // Counted before the hook runs, so the frame that throws is included: a fault in the very
        // first Update leaves updates at 1.
        ++updates;
        if (on_update) {
            on_update(*this);
        }
    }
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        GameObject* canvas = SceneManager::Active().Canvas();
        window = GameObject::Create("TTitle_Window", canvas);
        GameObject* bad = GameObject::Create("Bad", window);
        faulty = bad->AddComponent<Faulty>();
        // One counter hangs directly under the canvas and one beside Bad in the window, so a fault
        // that stopped a sibling or another branch would show.
        before = GameObject::Create("Before", canvas)->AddComponent<Counter>();
        after = GameObject::Create("After", window)->AddComponent<Counter>();
        bad->AddComponent<Counter>(); // same object, other component: goes on too
        same_object = bad->GetComponent<Counter>();
    }
    void TearDown() override { Headless::Reset(); }

    // Counts by prefix, so log lines of other kinds do not disturb the number.
    std::size_t FaultLines(const LogCapture& log) const { return log.Count_Prefix("Fault: "); }

    GameObject* window = nullptr;
    Faulty* faulty = nullptr;
    Counter* before = nullptr;
    Counter* after = nullptr;
    Counter* same_object = nullptr;
};

struct StepCase {
    // Becomes the test's suffix through the generator at the end of the suite, so it must be
    // unique and made of characters that GoogleTest accepts in a name.
    const char* name;
    const char* step; // as the log line names it
    // Called after SetUp and before the first frame, early enough for a Start hook to be in place.
    std::function<void(Faulty&)> arm;
};

class FaultStepTest : public FaultTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FaultStepTest, IsLoggedOnceWithThePathAndDisablesOnlyThatComponent) {
    LogCapture log;
    GetParam().arm(*faulty);
    // Five frames outlast each case, so a fault that was reported again in a later frame would
    // push the count above one.
    Headless::Frames(5);

    ASSERT_EQ(FaultLines(log), 1u);
    // The text is taken from the last captured line, so nothing may be logged after the fault. The
    // ASSERT above also keeps back() from being called on an empty log.
    const std::string line = log.Lines().back();
    EXPECT_NE(line.find("Faulty on Canvas/TTitle_Window/Bad"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("threw in ") + GetParam().step + ": boom"), std::string::npos) << line;
    EXPECT_FALSE(faulty->enabled());
    EXPECT_EQ(faulty->RunningCoroutines(), 0u);
    // The frame loop went on for everything else, before and after it in the tree.
    EXPECT_EQ(before->updates, 5);
    EXPECT_EQ(after->updates, 5);
    EXPECT_EQ(same_object->updates, 5);
}

INSTANTIATE_TEST_SUITE_P(Steps, FaultStepTest,
                         ::testing::Values(StepCase{"Start", "Start",
                                                    [](Faulty& f) {
                                                        f.on_start = [](Faulty&) {
                                                            throw std::runtime_error("boom");
                                                        };
                                                    }},
                                           StepCase{"Update", "Update",
                                                    [](Faulty& f) {
                                                        f.on_update = [](Faulty& self) {
                                                            // The first Update ends normally and the second
                                                            // throws, so the fault strikes a component that is
                                                            // already running.
                                                            if (self.updates == 2) {
                                                                throw std::runtime_error("boom");
                                                            }
                                                        };
                                                    }},
                                           StepCase{"Sequence", "a timed sequence",
                                                    [](Faulty& f) {
                                                        f.StartCoroutine([]() -> Sequence {
                                                            // Suspends once, so the exception comes out of a
                                                            // resume by the frame loop and not out of the
                                                            // StartCoroutine call.
                                                            co_await NextFrame();
                                                            throw std::runtime_error("boom");
                                                        });
                                                        // A second sequence of the same component stops with
                                                        // it.
                                                        f.StartCoroutine([]() -> Sequence {
                                                            for (;;) {
                                                                co_await NextFrame();
                                                            }
                                                        });
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A click handler's fault belongs to the control that ran it.
TEST_F(FaultTest, AThrowingClickHandlerDisablesItsButtonAndTheNextClickDoesNothing) {
    LogCapture log;
    GameObject* o = GameObject::Create("OK_Button", window);
    o->AddComponent<Image>();
    // Gives the click an area to hit.
    o->rectTransform()->sizeDelta = {100, 100};
    auto* button = o->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] {
        // Raised before the throw, so it counts entries into the handler: a second click that got
        // through would make it 2.
        ++clicks;
        throw std::logic_error("boom");
    });
    Headless::Click("OK_Button");
    Headless::Frames(2);
    Headless::Click("OK_Button");
    Headless::Frames(2);

    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->enabled());
    ASSERT_EQ(FaultLines(log), 1u);
    EXPECT_NE(log.Lines().back().find(
                  "engine::Button on Canvas/TTitle_Window/OK_Button threw in a pointer handler"),
              std::string::npos)
        << log.Lines().back();
    // Two frames after each click make four, so the throwing click cost the loop no frame and
    // Click adds none of its own.
    EXPECT_EQ(before->updates, 4);
}

TEST_F(FaultTest, AThrowingTweenCallbackCancelsOnlyThatTween) {
    LogCapture log;
    int updates = 0;
    // Both tweens run on the same object. This one is ten times as long as the good one, which
    // ends within the six frames, so an update count of 1 comes from the cancel and not from the
    // tween's end.
    TweenHandle bad = Tween::Value(window, 0, 1, 0.5f).OnUpdate([&updates](float) {
        ++updates;
        throw std::runtime_error("boom");
    });
    bool finished = false;
    TweenHandle good = Tween::Value(window, 0, 1, 0.05f).OnComplete([&finished] { finished = true; });
    Headless::Frames(6);

    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(bad.running());
    EXPECT_TRUE(finished);
    ASSERT_EQ(FaultLines(log), 1u);
    EXPECT_NE(log.Lines().back().find("a tween on Canvas/TTitle_Window threw in a tween step: boom"),
              std::string::npos)
        << log.Lines().back();
    EXPECT_EQ(before->updates, 6);
}

TEST_F(FaultTest, AComponentEnabledAgainAfterAFaultIsReportedAgain) {
    LogCapture log;
    faulty->on_update = [](Faulty&) { throw std::runtime_error("boom"); };
    Headless::Frames(3);
    faulty->SetEnabled(true);
    Headless::Frames(3);
    // Each run of three frames gives one Update, which throws, and then two frames disabled.
    // Enabling the component starts that over, hence two updates and two lines: being reported
    // once follows from being disabled, not from a memory of earlier faults.
    EXPECT_EQ(faulty->updates, 2);
    EXPECT_EQ(FaultLines(log), 2u);
}

} // namespace
