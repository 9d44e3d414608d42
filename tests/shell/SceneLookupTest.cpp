/*
 * Pins down how THelper finds objects and components by name, across the scene or below a parent,
 * and the exact error texts when it fails. The fixture builds one small window tree with an active
 * and an inactive branch, and the tests query it. A lookup with a true last argument throws on a
 * miss, while false yields null; the scene-wide object lookup takes no flag and throws.
 */
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MissingObjectError.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "shell/THelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using engine::headless::Headless;

namespace {

// The message a lookup failed with, or "" when it did not throw.
std::string Failure(const std::function<void()>& lookup) {
    try {
        lookup();
    } catch (const MissingObjectError& e) {
        // Only this error type is turned into text; any other exception leaves the helper and
        // fails the test.
        return e.what();
    }
    return "";
}

class SceneLookupTest : public ::testing::Test {
protected:
    // OK_Button and Message_Text sit two levels below the window, so child lookups must search
    // deeper than direct children. Message_Text has no Button, which gives the case of an object
    // found without the wanted component.
    void SetUp() override {
        Headless::Reset();
        canvas = SceneManager::Active().Canvas();
        window = GameObject::Create("TMessage_Window", canvas);
        GameObject* border = GameObject::Create("Border_Object", window);
        ok = GameObject::Create("OK_Button", border);
        ok->AddComponent<Button>();
        GameObject::Create("Message_Text", border);
        hidden = GameObject::Create("Hidden_Panel", window);
        GameObject::Create("Inside_Hidden", hidden)->AddComponent<Image>();
        hidden->SetActive(false);
    }
    void TearDown() override { Headless::Reset(); }
    GameObject* canvas = nullptr;
    GameObject* window = nullptr;
    GameObject* ok = nullptr;
    GameObject* hidden = nullptr;
};

TEST_F(SceneLookupTest, SceneWideLookups) {
    EXPECT_EQ(THelper::Get_GameObject("Canvas"), canvas);
    EXPECT_EQ(THelper::Get_GameObject("OK_Button"), ok);
    EXPECT_EQ(THelper::Get_Component<Button>("OK_Button", true), ok->GetComponent<Button>());
    EXPECT_EQ(THelper::Get_Component<Button>("Nowhere", false), nullptr);
    EXPECT_EQ(THelper::Get_Component<Button>("Message_Text", false), nullptr);

    EXPECT_EQ(Failure([] { THelper::Get_GameObject("Nowhere"); }), "Nowhere(game object) is null !!!");
    EXPECT_EQ(Failure([] { THelper::Get_GameObject("Inside_Hidden"); }),
              "Inside_Hidden(game object) is null !!!")
        << "objects under an inactive parent are not found";
    // Scene-wide, a missing component reports the same text as a missing object, although
    // Message_Text exists.
    EXPECT_EQ(Failure([] { THelper::Get_Component<Button>("Message_Text", true); }),
              "Message_Text(game object) is null !!!");
}

TEST_F(SceneLookupTest, ChildLookupsNameParentAndChild) {
    EXPECT_EQ(THelper::GetChild_GameObject(window, "OK_Button", true), ok);
    EXPECT_EQ(THelper::GetChild_GameObject(window, "TMessage_Window", true), window) << "the parent itself";
    EXPECT_EQ(THelper::GetChild_GameObject(window, "Inside_Hidden", false), nullptr);
    EXPECT_EQ(THelper::GetChild_Component<Button>(window, "OK_Button", true), ok->GetComponent<Button>());
    EXPECT_EQ(THelper::GetChild_Component<Button>(window, "Message_Text", false), nullptr);
    EXPECT_EQ(THelper::GetChild_Component<Button>(window, "Nowhere", false), nullptr);

    EXPECT_EQ(Failure([&] { THelper::GetChild_GameObject(window, "Close_Button", true); }),
              "TMessage_Window Child Close_Button(game object) is null !!!");
    EXPECT_EQ(Failure([&] { THelper::GetChild_Component<Button>(window, "Close_Button", true); }),
              "TMessage_Window Child Close_Button(game object) is null !!!");
    // Here the object is found but has no Button. The text then names the child in both places and
    // drops "(game object)", unlike the two cases above, where the child itself is missing.
    EXPECT_EQ(Failure([&] { THelper::GetChild_Component<Button>(window, "Message_Text", true); }),
              "Message_Text Child Message_Text is null !!!");
}

TEST_F(SceneLookupTest, GetActiveOfObjectsAndComponents) {
    // Fetched by index because the name lookups skip objects under an inactive parent.
    GameObject* inside = hidden->GetChild(0);
    Image* inside_image = inside->GetComponent<Image>();
    Button* button = ok->GetComponent<Button>();
    EXPECT_TRUE(THelper::GetActive(ok));
    EXPECT_TRUE(THelper::GetActive(button));
    // The casts pick the overload; a bare nullptr would fit both pointer types and not compile.
    EXPECT_FALSE(THelper::GetActive(static_cast<GameObject*>(nullptr)));
    EXPECT_FALSE(THelper::GetActive(static_cast<Component*>(nullptr)));
    EXPECT_FALSE(THelper::GetActive(inside)) << "active itself, but under an inactive parent";
    EXPECT_FALSE(THelper::GetActive(inside_image));
    // The object stays active here, so a component counts as active only while it is enabled too.
    button->SetEnabled(false);
    EXPECT_FALSE(THelper::GetActive(button));
}

// Awake runs inside AddComponent, so the lookup's exception passes straight through to the caller.
// The new object has no children, and its name appears as the parent in the message.
TEST_F(SceneLookupTest, AMissingControlStopsAWindowsConstruction) {
    struct Window : Component {
        void Awake() override { THelper::GetChild_Component<Button>(gameObject(), "OK_Button", true); }
    };
    GameObject* broken = GameObject::Create("TBroken_Window", canvas);
    EXPECT_EQ(Failure([&] { broken->AddComponent<Window>(); }),
              "TBroken_Window Child OK_Button(game object) is null !!!");
}

} // namespace
