// The signature of what a frame shows: the same for a still scene, different
// after anything a player would see change.

#include "engine/FrameSignature.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectMask.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace engine;
using engine::headless::Headless;

// Sets up a panel with a picture and a text, a button and a slider, so that a test can alter one
// shown property and compare two signatures.
class FrameSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        GameObject* canvas = SceneManager::Active().Canvas();
        panel = GameObject::Create("Panel", canvas);
        panel->rectTransform()->sizeDelta = {400, 300};
        image = panel->AddComponent<Image>();
        image->sprite = Sprite::Blank("Face", 40, 40);
        label = GameObject::Create("Label", panel)->AddComponent<Text>();
        label->text = "泰莎羅";
        button = GameObject::Create("Button", canvas)->AddComponent<Image>();
        button->rectTransform()->sizeDelta = {200, 80};
        // The "button held" case presses at a fixed point worked out from this offset, so the two
        // must change together.
        button->rectTransform()->anchoredPosition = {300, 0};
        button->gameObject()->AddComponent<Button>()->targetGraphic = button;
        // A slider without parts of its own: the renderer marks its value over its bar.
        auto* bar = GameObject::Create("Bar", canvas)->AddComponent<Image>();
        bar->rectTransform()->sizeDelta = {300, 20};
        bar->rectTransform()->anchoredPosition = {0, -200};
        slider = bar->gameObject()->AddComponent<Slider>();
        slider->targetGraphic = bar;
        // Runs a first frame before any signature is taken, so that work done once at the start is
        // not mistaken for a change.
        Headless::Step();
    }
    void TearDown() override { Headless::Reset(); }

public:
    // Builds a new draw list at each call, so two results differ by what the scene holds at those
    // moments. The output size goes into the signature as well.
    static std::uint64_t Now(int width = 1280, int height = 720) {
        return FrameSignature::Of(DrawList::Build(), width, height);
    }

    // Public because the case functions reach these through a FrameSignatureTest reference, which
    // protected access would not allow from the class that TEST_F derives.
    GameObject* panel = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    Image* button = nullptr;
    Slider* slider = nullptr;
};

TEST_F(FrameSignatureTest, StillSceneKeepsItsSignatureFrameAfterFrame) {
    const std::uint64_t first = Now();
    Headless::Frames(30);
    EXPECT_EQ(Now(), first);
    // A value set to what it was already changes nothing shown.
    image->color = image->color;
    // A new string with equal characters: the signature has to follow the content of the text and
    // not where it is stored.
    label->text = std::string("泰莎羅");
    EXPECT_EQ(Now(), first);
}

TEST_F(FrameSignatureTest, EveryChangeAPlayerSeesChangesIt) {
    struct Case {
        const char* what;
        std::function<void(FrameSignatureTest&)> change;
    };
    // The steps are small on purpose where a size or place changes: one unit to the right, or a
    // width of 401 for 400, must already give another signature.
    const Case cases[] = {
        {"moved",
         [](FrameSignatureTest& t) {
             t.panel->rectTransform()->anchoredPosition = {1, 0};
         }},
        {"scaled",
         [](FrameSignatureTest& t) {
             t.panel->rectTransform()->localScale = {1.1f, 1.1f, 1};
         }},
        {"resized",
         [](FrameSignatureTest& t) {
             t.panel->rectTransform()->sizeDelta = {401, 300};
         }},
        {"colour",
         [](FrameSignatureTest& t) {
             t.image->color = Color{1, 1, 1, 0.5f};
         }},
        {"sprite", [](FrameSignatureTest& t) { t.image->sprite = Sprite::Blank("Other", 40, 40); }},
        {"fill",
         [](FrameSignatureTest& t) {
             t.image->type = Image::Type::Filled;
             t.image->SetFillAmount(0.5f);
         }},
        {"text", [](FrameSignatureTest& t) { t.label->text = "泰莎羅!"; }},
        {"text colour",
         [](FrameSignatureTest& t) {
             t.label->color = Color{1, 0, 0, 1};
         }},
        {"font size", [](FrameSignatureTest& t) { t.label->fontSize = 30; }},
        {"alignment", [](FrameSignatureTest& t) { t.label->alignment = TextAnchor::MiddleCenter; }},
        {"text hidden", [](FrameSignatureTest& t) { t.label->SetEnabled(false); }},
        {"object hidden", [](FrameSignatureTest& t) { t.panel->SetActive(false); }},
        {"clipped", [](FrameSignatureTest& t) { t.panel->AddComponent<RectMask>(); }},
        {"button disabled",
         [](FrameSignatureTest& t) { t.button->gameObject()->GetComponent<Button>()->interactable = false; }},
        {"button held",
         [](FrameSignatureTest&) {
             // The centre of the button: half of 1280 plus its offset of 300 gives 940, and half
             // of 720 gives 360.
             Headless::PointerDownAt({940, 360});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the scene for each case so that changes do not pile up. Otherwise the panel
        // hidden by one case would still be hidden when the next one adds a mask to it, and that
        // change could not be seen.
        SetUp();
        const std::uint64_t before = Now();
        c.change(*this);
        // Gives changes that take effect in the frame loop one frame to reach the draw list.
        Headless::Step();
        EXPECT_NE(Now(), before);
    }
}

TEST_F(FrameSignatureTest, AnOutputOfAnotherSizeIsAnotherFrame) {
    EXPECT_NE(Now(1280, 720), Now(1920, 1080));
    // The same two numbers swapped have equal sums and products, so width and height must enter
    // the signature each in its own place.
    EXPECT_NE(Now(1280, 720), Now(720, 1280));
}

TEST_F(FrameSignatureTest, ARunningTweenChangesItEveryFrameAndNotAfterItsEnd) {
    // All ten steps below have to fall within these 0.5 seconds, which holds as long as a step is
    // no longer than 0.05.
    Tween::ColorTo(image, Color{0, 0, 0, 1}, 0.5f);
    std::uint64_t last = Now();
    for (int i = 0; i < 10; ++i) {
        Headless::Step();
        const std::uint64_t now = Now();
        EXPECT_NE(now, last) << "frame " << i;
        last = now;
    }
    // Runs well past the end of the tween, so the two signatures compared next both show the final
    // colour.
    Headless::RunFor(1);
    last = Now();
    Headless::Step();
    EXPECT_EQ(Now(), last);
}

} // namespace
