/*
 * Pins down the rules of the object tree: name search, active state, sibling order, the order of
 * lifecycle calls, destruction, prefabs and scene changes. Recorder components append their calls
 * to one shared log, which tests clear after setup and then compare as a whole, so a missing,
 * extra or misplaced call fails. Work done outside a frame takes effect at once, while
 * Headless::Step runs Start, Update and the work kept for the frame's end. Weak references show
 * when an object is gone without touching it.
 */
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::headless::Headless;

namespace {

// Shared by the recorders of all objects, so the order between objects can be checked too.
std::vector<std::string> g_calls;

// Records its lifecycle calls as "<object>.<call>".
class Recorder : public Component {
protected:
    void Awake() override { g_calls.push_back(name() + ".Awake"); }
    void OnEnable() override { g_calls.push_back(name() + ".OnEnable"); }
    void Start() override { g_calls.push_back(name() + ".Start"); }
    void Update() override { g_calls.push_back(name() + ".Update"); }
    void OnDisable() override { g_calls.push_back(name() + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(name() + ".OnDestroy"); }
};

// Looks up a child in Awake, as windows do with their named controls.
class NeedsChild : public Component {
public:
    // Stays null when Awake has not run or found no active child of that name.
    GameObject* found = nullptr;

protected:
    void Awake() override { found = gameObject()->Find("Inner"); }
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // Cleared after the reset, so that calls made while an old scene is taken down do not
        // count for the new test.
        g_calls.clear();
        canvas = SceneManager::Active().Canvas();
    }
    void TearDown() override { Headless::Reset(); }
    GameObject* canvas = nullptr;
};

TEST_F(TreeTest, FindTakesTheFirstActiveMatchDepthFirst) {
    //  Canvas
    //    A            (active)
    //      X  #1
    //    B            (inactive)
    //      X  #2
    //    C
    //      D
    //        X #3
    //    X  #4
    GameObject* a = GameObject::Create("A", canvas);
    GameObject* x1 = GameObject::Create("X", a);
    GameObject* b = GameObject::Create("B", canvas);
    // Kept in no variable because no search may return it: its parent is switched off below.
    GameObject::Create("X", b);
    b->SetActive(false);
    GameObject* c = GameObject::Create("C", canvas);
    GameObject* d = GameObject::Create("D", c);
    GameObject* x3 = GameObject::Create("X", d);
    GameObject* x4 = GameObject::Create("X", canvas);

    EXPECT_EQ(canvas->Find("X"), x1);
    EXPECT_EQ(canvas->Find("Canvas"), canvas) << "the parent itself counts";
    EXPECT_EQ(c->Find("X"), x3);
    EXPECT_EQ(canvas->Find("x"), nullptr) << "names match exactly";
    // The search starts at an object that is itself inactive, which is enough to end it, although
    // the X below has its own flag on.
    EXPECT_EQ(b->Find("X"), nullptr) << "nothing is found under an inactive object";

    x1->SetActive(false);
    // X #3 sits two levels deeper than X #4 but comes first, because the whole branch under C is
    // searched before the next child of the canvas.
    EXPECT_EQ(canvas->Find("X"), x3) << "inactive objects are skipped, and the search goes on";
    d->SetActive(false);
    // X #3 is still active itself; its inactive parent D hides it.
    EXPECT_EQ(canvas->Find("X"), x4);
    EXPECT_EQ(SceneManager::Active().Find("X"), x4);
}

TEST_F(TreeTest, ActiveInHierarchyFollowsAncestorsAndNotifiesOnce) {
    GameObject* panel = GameObject::Create("Panel", canvas);
    GameObject* child = GameObject::Create("Child", panel);
    child->AddComponent<Recorder>();
    // Drops the Awake and OnEnable logged when the component was added, leaving only what the
    // switching causes.
    g_calls.clear();

    panel->SetActive(false);
    // activeSelf is the object's own flag and does not change with its parent; activeInHierarchy
    // also needs the ancestors to be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    child->SetActive(false); // already inactive in the hierarchy: no second OnDisable
    child->SetActive(true);
    // Four switches give just two calls: the child's own changes happened while the panel was off,
    // so its state in the hierarchy changed only with the panel.
    panel->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Child.OnDisable", "Child.OnEnable"}));
}

TEST_F(TreeTest, SiblingOrderPutsTheLastSiblingInFront) {
    GameObject* a = GameObject::Create("A", canvas);
    GameObject* b = GameObject::Create("B", canvas);
    GameObject* c = GameObject::Create("C", canvas);
    // The order goes from A, B, C to B, C, A.
    a->SetAsLastSibling();
    EXPECT_EQ(canvas->GetChild(0), b);
    EXPECT_EQ(canvas->GetChild(2), a);
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    // Now C, B, A.
    c->SetAsFirstSibling();
    EXPECT_EQ(canvas->GetChild(0), c);
    // An index past the end is limited to the last place, which gives C, A, B.
    b->SetSiblingIndex(99);
    EXPECT_EQ(canvas->GetChild(2), b);

    // Moving B under A takes it out of the canvas's list, leaving C and A.
    b->SetParent(a);
    EXPECT_EQ(canvas->childCount(), 2u);
    EXPECT_EQ(b->parent(), a);
    a->SetParent(b); // a cycle is refused
    EXPECT_EQ(a->parent(), canvas);
}

TEST_F(TreeTest, LifecycleOrderAcrossFrames) {
    GameObject* obj = GameObject::Create("O", canvas);
    obj->AddComponent<Recorder>();
    // No frame has run yet, so both calls came from inside AddComponent. Start waits for the first
    // frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"O.Awake", "O.OnEnable"})) << "Awake at creation";

    Headless::Step();
    Headless::Step();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"O.Awake", "O.OnEnable", "O.Start", "O.Update", "O.Update"}));

    g_calls.clear();
    // Each change is reported straight away. The component is enabled again and its object
    // switched off with no frame between, so neither of the two steps finds it able to update.
    obj->GetComponent<Recorder>()->SetEnabled(false);
    Headless::Step();
    obj->GetComponent<Recorder>()->SetEnabled(true);
    obj->SetActive(false);
    Headless::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"O.OnDisable", "O.OnEnable", "O.OnDisable"}))
        << "no Update while disabled or inactive";
}

TEST_F(TreeTest, AwakeAndStartWaitForTheFirstActivation) {
    GameObject* obj = GameObject::Create("O", canvas);
    obj->SetActive(false);
    obj->AddComponent<Recorder>();
    GameObject* inner = GameObject::Create("Inner", obj);
    auto* needs = obj->AddComponent<NeedsChild>();
    Headless::Step();
    EXPECT_TRUE(g_calls.empty()) << "nothing runs on an object that was never active";
    obj->SetActive(true);
    // Find returns nothing under an inactive object, so the whole branch must already count as
    // active when Awake runs.
    EXPECT_EQ(needs->found, inner) << "Awake at the first activation sees the children active";
    Headless::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"O.Awake", "O.OnEnable", "O.Start", "O.Update"}));

    // Destroyed before it was ever active: no OnDestroy either.
    g_calls.clear();
    GameObject* never = GameObject::Create("Never", canvas);
    never->SetActive(false);
    never->AddComponent<Recorder>();
    // OnDestroy is paired with Awake: a component that never woke has nothing to undo.
    GameObject::Destroy(never);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TreeTest, DestroyDetachesAtOnceAndEmptiesWeakReferences) {
    GameObject* panel = GameObject::Create("Panel", canvas);
    GameObject* child = GameObject::Create("Child", panel);
    auto* rec = child->AddComponent<Recorder>();
    Weak<Recorder> weak_rec(rec);
    Weak<GameObject> weak_panel(panel);
    g_calls.clear();

    GameObject::Destroy(panel);
    // Destroying the parent reaches the child's components, and each is disabled before it is
    // destroyed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_FALSE(weak_rec);
    EXPECT_FALSE(weak_panel);
    EXPECT_EQ(canvas->Find("Child"), nullptr);
    EXPECT_EQ(canvas->childCount(), 0u);
    GameObject::Destroy(panel); // twice is harmless
    Headless::Step();
    // Still the two calls from the first Destroy; neither the second one nor the end of the frame
    // repeats them.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(TreeTest, DelayedDestroyWaitsForItsGameTime) {
    GameObject* chip = GameObject::Create("Chip_Image", canvas);
    Weak<GameObject> weak(chip);
    GameObject::Destroy(chip, 1.0f);
    // Three frames make 0.75 s, and the fourth makes exactly 1 s, since 0.25 adds up without
    // rounding.
    Headless::Frames(3, 0.25f);
    EXPECT_TRUE(weak);
    Headless::Step(0.25f);
    EXPECT_FALSE(weak) << "gone at the end of the frame that reaches 1 s";

    GameObject* early = GameObject::Create("Early", canvas);
    GameObject::Destroy(early, 5.0f);
    GameObject::Destroy(early); // gone already: the delayed one does nothing later
    // 30 * 0.25 = 7.5 s, well past the 5 s of the delayed request, so it comes due while its
    // object no longer exists. The test passes by getting through these frames.
    Headless::Frames(30, 0.25f);
}

// Destroys a sibling and itself during Update; the rest of the frame must go on.
class Destroyer : public Component {
public:
    GameObject* victim = nullptr;

protected:
    // The component is still running when its own object is destroyed, so its memory has to last
    // until Update has returned.
    void Update() override {
        GameObject::Destroy(victim);
        GameObject::Destroy(gameObject());
    }
};

TEST_F(TreeTest, DestroyDuringUpdateSkipsTheDestroyedAndFreesAtFrameEnd) {
    // Created before the victim so that its Update comes first. The other way round, the victim
    // would have updated before it was destroyed.
    GameObject* killer = GameObject::Create("Killer", canvas);
    GameObject* victim = GameObject::Create("Victim", canvas);
    victim->AddComponent<Recorder>();
    killer->AddComponent<Destroyer>()->victim = victim;
    Headless::Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Victim.Awake", "Victim.OnEnable", "Victim.Start",
                                                 "Victim.OnDisable", "Victim.OnDestroy"}))
        << "Start of the victim ran before the destroyer's Update; its Update never ran";
    EXPECT_EQ(canvas->childCount(), 0u);
}

TEST_F(TreeTest, PrefabComponentsAwakeAfterTheWholeTemplateIsBuilt) {
    Resources::RegisterPrefab("Test/Panel", [](GameObject& root) {
        // The component is added before the child it looks for. Were Awake to run here, as it does
        // on a live object, the search would find nothing.
        root.AddComponent<NeedsChild>();
        GameObject::Create("Inner", &root);
    });
    GameObject* obj = Resources::Instantiate("Test/Panel", canvas);
    ASSERT_NE(obj, nullptr);
    // The name is the last part of the prefab's path.
    EXPECT_EQ(obj->name(), "Panel");
    EXPECT_EQ(obj->parent(), canvas);
    EXPECT_NE(obj->GetComponent<NeedsChild>()->found, nullptr);
    // An unknown path gives null and no exception, so callers have to check the result.
    EXPECT_EQ(Resources::Instantiate("Test/Missing", canvas), nullptr);
    Resources::UnregisterPrefab("Test/Panel");
}

TEST_F(TreeTest, APrefabWhoseAwakeThrowsLeavesNothingBehind) {
    struct Throws : Component {
        void Awake() override { throw std::runtime_error("Inner(game object) is null !!!"); }
    };
    Resources::RegisterPrefab("Test/Broken", [](GameObject& root) { root.AddComponent<Throws>(); });
    // The exception from Awake passes through Instantiate to the caller, and the half-made object
    // must be taken off the canvas on the way.
    EXPECT_THROW(Resources::Instantiate("Test/Broken", canvas), std::runtime_error);
    EXPECT_EQ(canvas->childCount(), 0u);
    Resources::UnregisterPrefab("Test/Broken");
}

TEST_F(TreeTest, GetComponentFamily) {
    GameObject* a = GameObject::Create("A", canvas);
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    auto* rc = c->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    // B is nearer than C, so its recorder is found first.
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), rb);
    // The search upwards begins with the object itself, so C's own recorder comes before B's.
    EXPECT_EQ(c->GetComponentInParent<Recorder>(), rc);
    b->SetActive(false);
    // With B inactive, C below it is out of reach too. Only the form with true still sees both.
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // Destroy also takes a single component; the object and its other components stay.
    GameObject::Destroy(rb);
    EXPECT_EQ(b->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(b->GetComponent<RectTransform>(), nullptr);
}

class SceneTest : public TreeTest {};

TEST_F(SceneTest, LoadingASceneReplacesItsObjectsAndKeepsPersistentOnes) {
    SceneManager::Register("Test/One", [](GameObject& canvas) {
        GameObject::Create("Window", &canvas)->AddComponent<Recorder>();
    });
    SceneManager::Register("Test/Two", [](GameObject& canvas) { GameObject::Create("Other", &canvas); });
    ASSERT_TRUE(SceneManager::LoadScene("Test/One"));
    EXPECT_EQ(SceneManager::Active().name(), "Test/One");
    ASSERT_NE(SceneManager::Active().Canvas(), nullptr);
    EXPECT_EQ(SceneManager::Active().Canvas()->name(), "Canvas");
    GameObject* keeper = GameObject::Create("Keeper", SceneManager::Active().Canvas());
    SceneManager::DontDestroyOnLoad(keeper);
    EXPECT_EQ(keeper->parent(), nullptr) << "a child becomes a persistent root; its old parent stays";
    // Weak, so that after the next load it can be tested without touching a deleted object.
    Weak<GameObject> window(SceneManager::Active().Find("Window"));
    ASSERT_TRUE(window);

    ASSERT_TRUE(SceneManager::LoadScene("Test/Two"));
    EXPECT_FALSE(window);
    EXPECT_EQ(SceneManager::Active().Find("Window"), nullptr);
    EXPECT_NE(SceneManager::Active().Find("Other"), nullptr);
    // Persistent objects live in a scene of their own, which loading does not replace. The same
    // pointer is still valid.
    EXPECT_EQ(SceneManager::Persistent().Find("Keeper"), keeper);
    // An unregistered name is refused before anything is unloaded, so the current scene stays.
    EXPECT_FALSE(SceneManager::LoadScene("Test/Nowhere"));
    EXPECT_EQ(SceneManager::Active().name(), "Test/Two");
}

// Asks for a scene change during Update and keeps working to the frame's end.
class Changer : public Component {
public:
    // True if the object was still active once LoadScene had returned, that is, if the change had
    // not yet taken place.
    bool after = false;

protected:
    void Update() override {
        SceneManager::LoadScene("Test/Two");
        after = gameObject()->activeInHierarchy();
    }
};

TEST_F(SceneTest, ASceneChangeDuringAFrameHappensAtItsEnd) {
    SceneManager::Register("Test/One", [](GameObject& canvas) {
        GameObject::Create("Changer", &canvas)->AddComponent<Changer>();
    });
    SceneManager::Register("Test/Two", [](GameObject& canvas) { GameObject::Create("Other", &canvas); });
    SceneManager::LoadScene("Test/One");
    // Find can be used right after LoadScene because a load outside a frame happens at once.
    Weak<Changer> changer(SceneManager::Active().Find("Changer")->GetComponent<Changer>());
    int loaded = 0;
    // Added after the first load, so it counts only the change made during the frame. It refers to
    // a local variable and must therefore be removed before the test returns.
    int id = SceneManager::sceneLoaded().AddListener([&](const std::string&) { ++loaded; });
    Headless::Step();
    EXPECT_FALSE(changer) << "the old scene is gone after the frame";
    EXPECT_EQ(SceneManager::Active().name(), "Test/Two");
    EXPECT_EQ(loaded, 1);
    SceneManager::sceneLoaded().RemoveListener(id);
}

} // namespace
