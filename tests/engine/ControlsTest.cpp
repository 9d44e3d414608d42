/*
 * Drives the interface controls as a player would, with pointer, key and text input injected
 * through Headless, and checks what their handlers report. Injected input waits for the next
 * frame, so a test injects, calls Step or Frames, and only then looks at the result; calls on a
 * control itself, such as SetIsOn, take effect at once. The scene is shared global state, which
 * the fixture resets around each test. Positions are in canvas units, with the canvas centre at
 * (640, 360). Text markup and the draw list are checked without any input.
 */
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/EventSystem.h"
#include "engine/EventTrigger.h"
#include "engine/GameObject.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/RectMask.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::headless::Headless;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // The canvas is fetched after the reset, so the pointer belongs to the scene this test uses.
    // The reset in TearDown keeps objects and handlers, which refer to locals of the test, from
    // living on into the next one.
    void SetUp() override {
        Headless::Reset();
        canvas = SceneManager::Active().Canvas();
    }
    void TearDown() override { Headless::Reset(); }

    // A 200 x 100 image with a button, centred at (x, y) of the canvas.
    Button* MakeButton(const std::string& name, float x, float y, GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent ? parent : canvas);
        // With both anchors in one corner, the position counts from that corner of the parent and
        // sizeDelta is the real size. Under another parent than the canvas, x and y are therefore
        // relative to that parent.
        o->rectTransform()->anchorMin = o->rectTransform()->anchorMax = {0, 0};
        o->rectTransform()->anchoredPosition = {x, y};
        o->rectTransform()->sizeDelta = {200, 100};
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, APointerClickReachesTheTopMostObjectOnly) {
    std::vector<std::string> clicks;
    // Back covers x from 540 to 740 and Front from 600 to 800. So 660 lies in both, and 560 only
    // in Back.
    Button* back = MakeButton("Back", 640, 360);
    Button* front = MakeButton("Front", 700, 360);
    back->onClick.AddListener([&] { clicks.push_back("back"); });
    front->onClick.AddListener([&] { clicks.push_back("front"); });

    Headless::ClickAt({660, 360}); // where both overlap: the later sibling is in front
    Headless::ClickAt({560, 360}); // only the back one
    // Both clicks are handled in this one frame, in the order they were injected.
    Headless::Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"front", "back"}));

    // A non-interactable button still covers what lies behind it.
    front->interactable = false;
    Headless::ClickAt({660, 360});
    Headless::Step();
    // Still the two clicks from before: the disabled button took the pointer without reporting a
    // click, and did not pass it on to Back.
    EXPECT_EQ(clicks.size(), 2u);

    // Bringing the back one to the front changes who is hit.
    back->gameObject()->SetAsLastSibling();
    Headless::ClickAt({660, 360});
    Headless::Step();
    EXPECT_EQ(clicks.back(), "back");

    // A click on a label inside a button goes to the button.
    GameObject* label = GameObject::Create("Label", back->gameObject());
    label->AddComponent<Text>()->text = "OK";
    label->rectTransform()->sizeDelta = {50, 20};
    clicks.clear();
    Headless::ClickAt({540, 360});
    Headless::Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"back"});
}

TEST_F(ControlsTest, PressAndReleaseMustMeetTheSameControl) {
    int a_clicks = 0;
    int b_clicks = 0;
    MakeButton("A", 200, 200)->onClick.AddListener([&] { ++a_clicks; });
    MakeButton("B", 600, 200)->onClick.AddListener([&] { ++b_clicks; });
    // A gets only the press and B only the release, so neither has a full click.
    Headless::PointerDownAt({200, 200});
    Headless::PointerUpAt({600, 200});
    Headless::Step();
    EXPECT_EQ(a_clicks + b_clicks, 0);
}

TEST_F(ControlsTest, ClickByNameNeedsAnActiveObject) {
    int clicks = 0;
    Button* ok = MakeButton("OK_Button", 100, 100);
    ok->onClick.AddListener([&] { ++clicks; });
    MakeButton("Cover", 100, 100); // in front: a click by name goes to the named object anyway
    EXPECT_TRUE(Headless::Click("OK_Button"));
    Headless::Step();
    EXPECT_EQ(clicks, 1);

    ok->gameObject()->SetActive(false);
    // The result is false both for an object that is there but inactive and for a name that does
    // not exist.
    EXPECT_FALSE(Headless::Click("OK_Button"));
    EXPECT_FALSE(Headless::Click("Nobody"));

    // Deactivated between the injection and its frame: dropped.
    ok->gameObject()->SetActive(true);
    // True only says that the object could be clicked at the time of the call. It is looked at
    // again when the frame runs, so the count below stays at 1.
    EXPECT_TRUE(Headless::Click("OK_Button"));
    ok->gameObject()->SetActive(false);
    Headless::Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, PressAndReleaseHandlersOfATalkButton) {
    Button* talk = MakeButton("Talk_Button", 300, 300);
    auto* trigger = talk->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> log;
    trigger->onPointerDown.AddListener([&](const PointerEvent&) { log.push_back("down"); });
    trigger->onPointerUp.AddListener([&](const PointerEvent&) { log.push_back("up"); });
    talk->onClick.AddListener([&] { log.push_back("click"); });
    Headless::PointerDown("Talk_Button");
    Headless::Step();
    EXPECT_EQ(log, std::vector<std::string>{"down"});
    // One release leads to two events, and the order is fixed: the trigger's "up" comes before the
    // button's "click".
    Headless::PointerUp("Talk_Button");
    Headless::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(ControlsTest, TheBackKeyIsDownForOneFrame) {
    Headless::Back();
    EXPECT_FALSE(Input::backKeyDown()) << "injected input belongs to the next frame";
    // Notes the key state once in each frame, which shows the frame in which it is down and not
    // merely that it was.
    struct Watcher : Component {
        std::vector<bool> seen;
        void Update() override { seen.push_back(Input::backKeyDown()); }
    };
    auto* w = GameObject::Create("W", canvas)->AddComponent<Watcher>();
    Headless::Step();
    Headless::Step();
    EXPECT_EQ(w->seen, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, ToggleHandlersCanBeDetachedAndAGroupKeepsOneOn) {
    GameObject* group_obj = GameObject::Create("Sex", canvas);
    auto* group = group_obj->AddComponent<ToggleGroup>();
    auto* female = GameObject::Create("Female_Toggle", group_obj)->AddComponent<Toggle>();
    auto* male = GameObject::Create("Male_Toggle", group_obj)->AddComponent<Toggle>();
    female->SetGroup(group);
    male->SetGroup(group);
    // Puts the group in its starting state without an event. The handlers are attached afterwards,
    // so the log holds only what the clicks cause.
    female->SetIsOnWithoutNotify(true);
    std::vector<std::string> log;
    int id =
        female->onValueChanged.AddListener([&](bool on) { log.push_back(on ? "female on" : "female off"); });
    male->onValueChanged.AddListener([&](bool on) { log.push_back(on ? "male on" : "male off"); });

    Headless::Click("Male_Toggle");
    Headless::Step();
    // The toggle that goes off reports before the one that comes on, so a handler for "on" runs
    // when the old choice is already cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"female off", "male on"}));
    Headless::Click("Male_Toggle"); // the one that is on: the group keeps it
    Headless::Step();
    EXPECT_TRUE(male->isOn());

    female->onValueChanged.RemoveListener(id);
    log.clear();
    // The event comes from within the call, with no frame in between. The female handler is
    // detached by now, so just the male toggle's change is logged.
    female->SetIsOn(true);
    EXPECT_EQ(log, std::vector<std::string>{"male off"});
    EXPECT_FALSE(male->isOn());
}

TEST_F(ControlsTest, SliderClampsAndReportsChanges) {
    auto* slider = GameObject::Create("Music_Slider", canvas)->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(0.5f);
    slider->SetValue(0.5f); // unchanged: no event
    // Out of range, so it is cut to 1 and reported as 1. The next call changes the value but adds
    // nothing to the list.
    slider->SetValue(3);
    slider->SetValueWithoutNotify(0.25f);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(slider->value(), 0.25f);

    // Pressing on the bar sets the value from where it was pressed.
    RectTransform* rt = slider->rectTransform();
    rt->anchoredPosition = {0, 0}; // centred on the canvas: 100 wide from 590 to 690
    Headless::PointerDownAt({615, 360});
    Headless::PointerUpAt({615, 360});
    Headless::Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // The bar starts at 590 and is 100 wide, so 665 gives (665 - 590) / 100 = 0.75. The press
    // alone sets it, as no release has been injected yet.
    Headless::PointerDownAt({665, 360});
    Headless::Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

TEST_F(ControlsTest, TextInputTakesTypedTextWhileFocused) {
    GameObject* obj = GameObject::Create("Chat_Text_InputField", canvas);
    obj->AddComponent<Image>();
    auto* field = obj->AddComponent<InputField>();
    field->characterLimit = 4;
    auto* shown = GameObject::Create("Text", obj)->AddComponent<Text>();
    field->textComponent = shown;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    Headless::Type("ignored");
    Headless::Step();
    EXPECT_EQ(field->text(), "") << "typing reaches only a focused field";

    Headless::Click("Chat_Text_InputField");
    // Click and text arrive in the same frame. The click is handled first, so the field has the
    // focus when the text comes.
    Headless::Type("你好ab");
    Headless::Step();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "你好ab");
    // The field already holds its four characters, so "c" and "d" are dropped. The two backspaces
    // then take "b" and "a", not the letters that never got in.
    Headless::Type("cd\b\b");
    Headless::Step();
    EXPECT_EQ(field->text(), "你好") << "the limit counts characters; backspace removes whole characters";
    EXPECT_EQ(shown->text, "你好");

    // Return ends the editing: the focus goes, and onEndEdit gets the text as it stands.
    Headless::Press(Key::Return);
    Headless::Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"你好"});

    Headless::Click("Chat_Text_InputField");
    // The field gains the focus and loses it again within one frame, because the second click
    // lands outside it.
    Headless::ClickAt({10, 10}); // elsewhere
    Headless::Step();
    EXPECT_FALSE(field->isFocused());
}

TEST_F(ControlsTest, RowLayoutCentresTheActiveChildren) {
    GameObject* row = GameObject::Create("Button_Group", canvas);
    row->rectTransform()->sizeDelta = {400, 100};
    std::vector<GameObject*> buttons;
    for (const char* n : {"OK", "Middle", "Cancel"}) {
        GameObject* b = GameObject::Create(n, row);
        b->rectTransform()->sizeDelta = {100, 40};
        buttons.push_back(b);
    }
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 10;
    // Three widths of 100 and two gaps of 10 make 320. Centred on 640 the row starts at 480, which
    // puts the centres at 530, 640 and 750.
    layout->Relayout();
    auto centre_x = [](GameObject* o) { return o->rectTransform()->CanvasRect().center().x; };
    EXPECT_FLOAT_EQ(centre_x(buttons[0]), 640 - 110);
    EXPECT_FLOAT_EQ(centre_x(buttons[1]), 640);
    EXPECT_FLOAT_EQ(centre_x(buttons[2]), 640 + 110);
    EXPECT_FLOAT_EQ(buttons[1]->rectTransform()->CanvasRect().center().y, 360);

    // A hidden child takes neither width nor gap: 100 + 10 + 100 = 210 starts at 535, so the
    // centres are 585 and 695.
    buttons[1]->SetActive(false);
    layout->SetEnabled(false); // off and on again re-lays, as the dialogs do
    layout->SetEnabled(true);
    EXPECT_FLOAT_EQ(centre_x(buttons[0]), 640 - 55);
    EXPECT_FLOAT_EQ(centre_x(buttons[2]), 640 + 55);
}

TEST(RichTextTest, ColourMarkupBecomesRuns) {
    const Color base = Color::White();
    const Color red{1, 0, 0, 1};
    const Color yellow{1, 1, 0, 1};
    // Expected runs in order, each with its text and colour and, where given, a third value for
    // bold. Quotes around a colour are optional, and a two-digit alpha counts in 255ths, so 80 in
    // hex is 128 / 255. Markup that can't be understood, such as an unknown colour name or a
    // closing tag with no opening one, stays in the text as typed and does not split the run.
    struct Case {
        const char* text;
        std::vector<Text::Run> runs;
    } cases[] = {
        {"plain", {{"plain", base}}},
        {"底<color='#ff0000'>100</color>點/台<color='#ff0000'>100</color>點",
         {{"底", base}, {"100", red}, {"點/台", base}, {"100", red}, {"點", base}}},
        {"小於<color=yellow>5K點</color>，不能", {{"小於", base}, {"5K點", yellow}, {"，不能", base}}},
        {"<color=#ff000080>half</color>", {{"half", {1, 0, 0, 128 / 255.0f}}}},
        {"a<b>b</b>", {{"a", base}, {"b", base, true}}},
        {"<color=nosuch>x</color>", {{"<color=nosuch>x</color>", base}}},
        {"1 < 2 </color>", {{"1 < 2 </color>", base}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::ParseRichText(c.text, base), c.runs);
    }
    Text t;
    t.text = "底<color='#ff0000'>5</color>點";
    EXPECT_EQ(t.plainText(), "底5點");
    // With rich text off the markup is ordinary text, so plainText must give it back untouched.
    t.richText = false;
    EXPECT_EQ(t.plainText(), t.text);
}

TEST_F(ControlsTest, AnimatorTriggersPlayClipsWhoseKeyFramesCallNamedFunctions) {
    GameObject* cup = GameObject::Create("TDiceCup", canvas);
    auto* animator = cup->AddComponent<Animator>();
    struct Cup : Component {
        std::vector<std::string> calls;
        // The key frames carry only a name, so each name has to be registered with exactly the
        // same spelling for its call to arrive.
        void Awake() override {
            RegisterMessage("Play_ThrowDice_Voice", [this] { calls.push_back("throw"); });
            RegisterMessage("Play_Dice_Voice", [this] { calls.push_back("dice"); });
            RegisterMessage("Delay_Hiden", [this] { calls.push_back("hide"); });
        }
    };
    auto* c = cup->AddComponent<Cup>();
    animator->AddState("Idle", {1.0f, true, {}, {}});
    // The clip lasts one second and does not loop. Its last key frame lies right at the end, the
    // place where a call is most easily lost when the state changes.
    AnimationClip open{
        1.0f, false, {{0.1f, "Play_ThrowDice_Voice"}, {0.6f, "Play_Dice_Voice"}, {1.0f, "Delay_Hiden"}}, {}};
    // The third argument names the state to go to when the clip is over; AddTransition below ties
    // a trigger name to the state it starts.
    animator->AddState("Open", open, "Idle");
    animator->AddTransition("Idle", "Idle");
    animator->AddTransition("Open", "Open");
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->SetTrigger("Open");
    // Two frames of 0.25 s reach 0.5 s, past the key at 0.1 but short of 0.6. The next two reach
    // 1.0 s, where both remaining keys fire and the state goes back to Idle.
    Headless::Frames(2, 0.25f);
    EXPECT_EQ(c->calls, std::vector<std::string>{"throw"});
    Headless::Frames(2, 0.25f);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"throw", "dice", "hide"}));
    EXPECT_EQ(animator->currentState(), "Idle");
    Headless::Frames(8, 0.25f);
    EXPECT_EQ(c->calls.size(), 3u) << "the idle clip has no events";

    cup->SetActive(false);
    // The trigger is still noted in the history, but the time of the clip does not run while the
    // object is inactive.
    animator->SetTrigger("Open");
    Headless::Frames(8, 0.25f);
    EXPECT_EQ(c->calls.size(), 3u) << "an inactive animator stands still";
    EXPECT_EQ(animator->triggerHistory(), (std::vector<std::string>{"Open", "Open"}));
}

} // namespace

namespace {

// Children are drawn after their parent and siblings in the order they were made, so Front, the
// last child of the canvas, ends the list. Objects without a picture or text, such as the bar and
// the viewport, add no entry of their own.
TEST_F(ControlsTest, TheDrawListIsWhatThePlayerSeesBackToFront) {
    GameObject* window = GameObject::Create("Window", canvas);
    window->AddComponent<Image>();
    auto* message = GameObject::Create("Message_Text", window)->AddComponent<Text>();
    message->text = "離開遊戲?";
    GameObject* hidden = GameObject::Create("Hidden", window);
    hidden->AddComponent<Text>()->text = "not shown";
    hidden->SetActive(false);

    GameObject* toggle_obj = GameObject::Create("Music_Toggle", window);
    auto* toggle = toggle_obj->AddComponent<Toggle>();
    GameObject* mark = GameObject::Create("Checkmark", toggle_obj);
    toggle->graphic = mark->AddComponent<Image>();
    // The off state hides the mark from the list though its object stays active.
    toggle->SetIsOn(false);

    GameObject* bar = GameObject::Create("Timer_Bar", window);
    bar->rectTransform()->sizeDelta = {200, 20};
    auto* slider = bar->AddComponent<Slider>();
    GameObject* fill = GameObject::Create("Fill", bar);
    fill->AddComponent<Image>();
    slider->fillRect = fill->rectTransform();
    // The bar is 200 x 20 around (640, 360), so it starts at (540, 350). A quarter of its width is
    // 50, which gives the fill's rectangle below.
    slider->SetValue(0.25f);

    GameObject* viewport = GameObject::Create("Viewport", window);
    viewport->rectTransform()->sizeDelta = {100, 100};
    // The mask clips what lies under the viewport: 100 x 100 around the centre gives a rectangle
    // starting at (590, 310). The message is outside that branch and so has no clip.
    viewport->AddComponent<RectMask>();
    GameObject::Create("Cell", viewport)->AddComponent<Text>()->text = "cell";

    GameObject* front = GameObject::Create("Front", canvas);
    front->AddComponent<Text>()->text = "front";

    EXPECT_EQ(DrawList::VisibleTexts(), (std::vector<std::string>{"離開遊戲?", "cell", "front"}));
    auto items = DrawList::Build();
    ASSERT_EQ(items.size(), 5u) << "window image, message, slider fill, cell, front; not the off mark";
    EXPECT_EQ(items[0].object, window);
    EXPECT_EQ(items[2].object, fill);
    EXPECT_EQ(items[2].bounds, (Rect{540, 350, 50, 20})) << "the fill spans a quarter of the bar";
    EXPECT_FALSE(items[1].clip.has_value());
    ASSERT_TRUE(items[3].clip.has_value());
    EXPECT_EQ(*items[3].clip, (Rect{590, 310, 100, 100}));

    // Turning the toggle on brings back just its mark, one entry more than before.
    toggle->SetIsOn(true);
    EXPECT_EQ(DrawList::Build().size(), 6u);
}

} // namespace
