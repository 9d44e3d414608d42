// The script driver on a small scene of its own, stepped by the headless
// backend: what a tap reaches through the engine's hit test, typing into a
// field, the waits, the paths and the lines a failure prints.

#include "app/ScriptDriver.h"
#include "app/ScriptReader.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/ListView.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/headless/Headless.h"
#include "support/Place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using engine::GameObject;
using engine::headless::Headless;
using test_support::Place;
using test_support::Place_Picture;
namespace fs = std::filesystem;

constexpr const char* kScene = "Script/Fixture";
constexpr const char* kSecond = "Script/Second";
constexpr const char* kRow = "Script/Row";

std::map<std::string, int> clicks;

// A button that counts its clicks under its path's last name and logs them.
engine::Button* Counting_Button(GameObject* parent, const std::string& name, engine::Vec2 at) {
    GameObject* o = Place_Picture(parent, name, at, {100, 60});
    auto* button = o->AddComponent<engine::Button>();
    button->onClick.AddListener([name] {
        ++clicks[name];
        engine::Debug::Log("Pressed " + name);
    });
    return button;
}

// Logs one line a frame, "Frame N", from the scene's first frame on.
class Frame_Logger : public engine::Component {
protected:
    void Update() override { engine::Debug::Log("Frame " + std::to_string(++frames_)); }

private:
    int frames_ = 0;
};

// Shows a downloaded picture from its 20th frame on.
class Late_Picture : public engine::Component {
protected:
    void Update() override {
        if (++frames_ == 20) {
            gameObject()->GetComponent<engine::Image>()->sprite = engine::Sprite::FromTexture(
                "https://127.0.0.1/photo/0badf00d.jpg", std::make_shared<engine::Texture>(2, 2));
        }
    }

private:
    int frames_ = 0;
};

// A list of 50 rows of 100 units, each row a button that counts its clicks
// as "Row_Button" and shows "Row N"; it logs "Scroll S" in every frame in
// which its scroll position changed.
class Row_Source : public engine::Component, public engine::ListViewDataSource {
public:
    int GetNumberOfCells(engine::ListView&) override { return 50; }
    float GetCellViewSize(engine::ListView&, int) override { return 100; }
    engine::ListCell* GetCellView(engine::ListView& list, int i, int) override {
        engine::ListCell* cell = list.GetCellView(engine::Resources::LoadPrefab(kRow));
        cell->gameObject()->GetComponentInChildren<engine::Text>(true)->text = "Row " + std::to_string(i);
        return cell;
    }

protected:
    // After the list's own Awake, which makes its content.
    void Awake() override { GetComponent<engine::ListView>()->ReloadData(); }
    void Update() override {
        const float now = GetComponent<engine::ListView>()->scrollPosition();
        if (now != scroll_) {
            engine::Debug::Log("Scroll " + std::to_string(static_cast<int>(now)));
        }
        scroll_ = now;
    }

private:
    float scroll_ = 0;
};

void Build_Row(GameObject& root) {
    root.AddComponent<engine::Image>();
    root.AddComponent<engine::Button>()->onClick.AddListener([] { ++clicks["Row_Button"]; });
    root.AddComponent<engine::ListCell>();
    Place(&root, "Label", {0, 0}, {170, 100})->AddComponent<engine::Text>()->raycastTarget = false;
}

engine::InputField* Field(GameObject* parent, const std::string& name, engine::Vec2 at) {
    GameObject* o = Place_Picture(parent, name, at, {200, 50});
    auto* field = o->AddComponent<engine::InputField>();
    GameObject* label = Place(o, name + "_Text", {0, 0}, {200, 50});
    field->textComponent = label->AddComponent<engine::Text>();
    field->textComponent->raycastTarget = false;
    return field;
}

// Canvas
//   Panel / Row (hidden) / Go_Button, Panel / Row / Go_Button, Panel / Name_Field
//   Covered_Button and Covered_Field under Cover (a picture in front of them)
//   Off_Button (hidden), Dull_Button (not interactable), Next_Button (loads the
//   second scene), Status_Text "ready <b>now</b>", Talk_Button (logs its press
//   and release), Photo (no picture until its 20th frame)
void Build(GameObject& canvas) {
    GameObject* panel = Place(&canvas, "Panel", {0, 0}, {1280, 720});
    GameObject* hidden_row = Place(panel, "Row", {0, 0}, {640, 360});
    hidden_row->SetActive(false);
    Counting_Button(hidden_row, "Hidden_Go", {10, 10})->gameObject()->SetName("Go_Button");
    GameObject* row = Place(panel, "Row", {0, 0}, {640, 360});
    Counting_Button(row, "Go_Button", {100, 100});
    Field(panel, "Name_Field", {400, 100});
    Counting_Button(&canvas, "Covered_Button", {800, 500});
    Field(&canvas, "Covered_Field", {800, 400});
    Place_Picture(&canvas, "Cover", {780, 380}, {300, 300});
    Counting_Button(&canvas, "Off_Button", {100, 600})->gameObject()->SetActive(false);
    Counting_Button(&canvas, "Dull_Button", {300, 600})->interactable = false;
    Counting_Button(&canvas, "Next_Button", {500, 600})->onClick.AddListener([] {
        engine::SceneManager::LoadScene(kSecond);
    });
    auto* status = Place(&canvas, "Status_Text", {600, 20}, {300, 40})->AddComponent<engine::Text>();
    status->text = "ready <b>now</b>";
    GameObject* talk = Place_Picture(&canvas, "Talk_Button", {700, 600}, {100, 60});
    auto* trigger = talk->AddComponent<engine::EventTrigger>();
    trigger->onPointerDown.AddListener([](const engine::PointerEvent&) { engine::Debug::Log("Talk down"); });
    trigger->onPointerUp.AddListener([](const engine::PointerEvent&) { engine::Debug::Log("Talk up"); });
    GameObject* photo = Place(&canvas, "Photo", {900, 600}, {60, 60});
    photo->AddComponent<engine::Image>()->raycastTarget = false;
    photo->AddComponent<Late_Picture>();
    canvas.AddComponent<Frame_Logger>();
    GameObject* list = Place(&canvas, "List", {1100, 20}, {170, 340});
    auto* view = list->AddComponent<engine::ListView>();
    view->dataSource = list->AddComponent<Row_Source>();
}

struct Ran {
    int code = -1;
    std::string out;
    int frames = 0;
};

class ScriptDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        clicks.clear();
        engine::Resources::RegisterPrefab(kRow, Build_Row);
        engine::SceneManager::Register(kScene, Build);
        engine::SceneManager::Register(kSecond,
                                       [](GameObject& canvas) { GameObject::Create("Second", &canvas); });
        engine::SceneManager::LoadScene(kScene);
        file = fs::temp_directory_path() / ("tessaro-script-" + std::to_string(::getpid()) + ".script");
    }
    void TearDown() override {
        fs::remove(file);
        Headless::Reset();
        engine::Resources::UnregisterPrefab(kRow);
    }

    // Runs the script on the fixture with the fixed clock, as `tessaro --fast` does.
    Ran Run(const std::string& script) {
        std::ofstream(file) << script;
        std::ostringstream out;
        Ran ran;
        {
            app::ScriptDriver driver(app::ScriptReader::Open(file), out, true);
            auto before = engine::Debug::SetSink([&driver](std::string_view line) { driver.Log(line); });
            while (driver.Before_Frame()) {
                Headless::Step();
                driver.After_Frame();
                ++ran.frames;
            }
            engine::Debug::SetSink(std::move(before));
            ran.code = driver.exit_code();
        }
        ran.out = out.str();
        return ran;
    }

    static engine::InputField* Field_At(const char* name) {
        return Headless::Find(name)->GetComponent<engine::InputField>();
    }

    fs::path file;
};

TEST_F(ScriptDriverTest, TapReachesOnlyWhatAPlayerCouldTap) {
    const Ran ran = Run("tap Canvas/Panel/Row/Go_Button\n"
                        "tap Canvas/Covered_Button\n"
                        "tap Canvas/Off_Button\n"
                        "tap Canvas/Dull_Button\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    // The path names the row on the screen, not the hidden one before it.
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Go_Button", 1}})) << ran.out;
    EXPECT_NE(ran.out.find("script: line 2: tap Canvas/Covered_Button: the press lands on Canvas/Cover\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("script: line 3: tap Canvas/Off_Button: nothing pressed, Canvas/Off_Button is not "
                           "active\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(
        ran.out.find("script: line 4: tap Canvas/Dull_Button: Canvas/Dull_Button is not interactable\n"),
        std::string::npos)
        << ran.out;
    // A tap is one frame (press and release together), a hidden object none.
    EXPECT_EQ(ran.frames, 3);
}

TEST_F(ScriptDriverTest, TypeFocusesTheFieldByATapAndEntersTheText) {
    const Ran ran = Run("type Canvas/Panel/Name_Field 訪客 \"two  spaces\"\n"
                        "wait-text Canvas/Panel/Name_Field \"two  spaces\" 0.1\n"
                        "type Canvas/Covered_Field lost\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_EQ(Field_At("Name_Field")->text(), "訪客 two  spaces");
    EXPECT_EQ(Field_At("Covered_Field")->text(), "");
    EXPECT_NE(
        ran.out.find("script: line 3: type Canvas/Covered_Field lost: the field did not take the focus\n"),
        std::string::npos)
        << ran.out;
}

TEST_F(ScriptDriverTest, DragMovesTheFingerInStepsAndScrollsWithoutATap) {
    // 120 up over 1 s: the press, then 60 frames of 2 units each, the release
    // in the last; the row pressed moves along and stays under the finger.
    const Ran ran = Run("drag Canvas/List 0 120 1\n"
                        "wait-text Canvas/List/Content/*/Label \"Row 3\" 0\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_EQ(ran.frames, 61);
    for (int scroll = 2; scroll <= 120; scroll += 2) {
        EXPECT_NE(ran.out.find("log: Scroll " + std::to_string(scroll) + "\n"), std::string::npos) << scroll;
    }
    EXPECT_EQ(Headless::Find("List")->GetComponent<engine::ListView>()->scrollPosition(), 120);
    // A scroll, not a tap of the row it began on.
    EXPECT_EQ(clicks, (std::map<std::string, int>{})) << ran.out;
}

TEST_F(ScriptDriverTest, DragsGoEitherWayAndTakeTheirDefaultTime) {
    // Down the list and back up by 120, the default time (a quarter second:
    // 15 frames) each; then the row under the centre takes a tap.
    const Ran ran = Run("drag Canvas/List 0 500\ndrag Canvas/List 0 -120\n"
                        "wait-text Canvas/List/Content/*/Label \"Row 3\" 0\ntap Canvas/List\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_EQ(ran.frames, 2 * 16 + 1);
    EXPECT_EQ(Headless::Find("List")->GetComponent<engine::ListView>()->scrollPosition(), 380);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Row_Button", 1}})) << ran.out;
}

TEST_F(ScriptDriverTest, AQuickDragFlingsTheListOnUntilAPressStopsIt) {
    auto* list = Headless::Find("List")->GetComponent<engine::ListView>();
    ASSERT_EQ(Run("drag Canvas/List 0 300 0.25\n").code, 0);
    EXPECT_EQ(list->scrollPosition(), 300);
    ASSERT_EQ(Run("wait 0.25\n").code, 0);
    const float flung = list->scrollPosition();
    EXPECT_GT(flung, 400) << "it goes on after the finger is lifted";
    // The tap's press stops it in its frame.
    const Ran tapped = Run("tap Canvas/List\nwait 0.5\n");
    EXPECT_EQ(tapped.code, 0) << tapped.out;
    EXPECT_EQ(list->velocity(), 0);
    EXPECT_EQ(list->scrollPosition(), flung);
}

TEST_F(ScriptDriverTest, DragSaysWhenThePressMissesWhatItNames) {
    const Ran ran = Run("drag Canvas/Covered_Button 0 100\ndrag Canvas/Off_Button 0 100\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_NE(
        ran.out.find("script: line 1: drag Canvas/Covered_Button 0 100: the press lands on Canvas/Cover\n"),
        std::string::npos)
        << ran.out;
    EXPECT_NE(
        ran.out.find("script: line 2: drag Canvas/Off_Button 0 100: nothing pressed, Canvas/Off_Button is "
                     "not active\n"),
        std::string::npos)
        << ran.out;
    EXPECT_EQ(ran.frames, 16);
}

TEST_F(ScriptDriverTest, WaitLogSeesLinesFromThePreviousCommandOnward) {
    // The click's line comes while the tap runs: the next wait sees it.
    EXPECT_EQ(Run("tap Canvas/Panel/Row/Go_Button\nwait-log Pressed Go_Button 0.1\n").code, 0);
    // A command later it is too old (the frames since have their own lines).
    const Ran late = Run("tap Canvas/Panel/Row/Go_Button\nwait 0.1\nwait-log Pressed 0.2\n");
    EXPECT_EQ(late.code, 1) << late.out;
    EXPECT_NE(late.out.find("script: line 3: wait-log Pressed 0.2 timed out after 0.2 s\n"
                            "script: line 3: last seen: the last log line \"Frame 20\"\n"),
              std::string::npos)
        << late.out;
}

TEST_F(ScriptDriverTest, WaitLogSeesALineThatComesWhileItWaits) {
    // The lines come one a frame; each is looked at once and the 45th is found.
    const Ran ran = Run("wait-log \"Frame 45\" 1\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_EQ(ran.frames, 45);
}

TEST_F(ScriptDriverTest, WaitsCountFramesOfTheFixedClock) {
    // 1 s is 60 frames; a wait whose condition holds takes none.
    EXPECT_EQ(Run("wait 1\n").frames, 60);
    EXPECT_EQ(Run("wait-scene Script/Fixture\nwait-active Canvas/Panel\nwait-gone Canvas/Off_Button\n"
                  "wait-text Canvas/Status_Text \"ready now\"\n")
                  .frames,
              0);
    const Ran timed_out = Run("wait-active Canvas/Off_Button 0.5\n");
    EXPECT_EQ(timed_out.frames, 30);
    EXPECT_EQ(timed_out.code, 1);
}

TEST_F(ScriptDriverTest, HoldPressesForItsTimeThenLetsGo) {
    const Ran ran = Run("hold Canvas/Talk_Button 0.5\nwait-log \"Talk up\" 0\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    const auto at = [&ran](const char* line) { return ran.out.find(std::string("log: ") + line + "\n"); };
    // Pressed in the first frame, let go in the frame after 0.5 s (30 frames).
    ASSERT_NE(at("Talk down"), std::string::npos) << ran.out;
    ASSERT_NE(at("Talk up"), std::string::npos) << ran.out;
    EXPECT_LT(at("Talk down"), at("Frame 2"));
    EXPECT_GT(at("Talk up"), at("Frame 30"));
    EXPECT_EQ(ran.frames, 31);
}

TEST_F(ScriptDriverTest, WaitSpriteSeesAPictureByItsName) {
    const Ran ran = Run("wait-sprite Canvas/Photo /photo/0badf00d 1\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_EQ(ran.frames, 20);
}

TEST_F(ScriptDriverTest, SceneChangesArePrintedAndAwaited) {
    const Ran ran = Run("tap Canvas/Next_Button\nwait-scene Script/Second 1\nwait-active Canvas/Second 0\n");
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_NE(ran.out.find("scene: Script/Second\n"), std::string::npos) << ran.out;
}

struct Failing {
    const char* name;
    const char* script;
    int code;
    const char* lines; // what the run prints last
};

class ScriptDriverFails : public ScriptDriverTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(ScriptDriverFails, WithItsLineAndCode) {
    const Ran ran = Run(GetParam().script);
    EXPECT_EQ(ran.code, GetParam().code) << ran.out;
    const std::string tail = GetParam().lines;
    ASSERT_GE(ran.out.size(), tail.size()) << ran.out;
    EXPECT_EQ(ran.out.substr(ran.out.size() - tail.size()), tail) << ran.out;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptDriverFails,
    ::testing::Values(
        Failing{"UnknownChild", "# first\n\ntap Canvas/Panel/*/Nope\n", 1,
                "script: line 3: tap Canvas/Panel/*/Nope: Canvas/Panel/Row has no child \"Nope\"\n"},
        Failing{"UnknownRoot", "dump Panel/Row\n", 1,
                "script: line 1: dump Panel/Row: the scene \"Script/Fixture\" has no root \"Panel\"\n"},
        Failing{"NotAField", "type Canvas/Dull_Button x\n", 1,
                "script: line 1: type Canvas/Dull_Button x: Canvas/Dull_Button is not a text field\n"},
        Failing{"ObjectNeverAppears", "wait-active Canvas/*/*/Go_Button/Nope 0.25\n", 1,
                "script: line 1: wait-active Canvas/*/*/Go_Button/Nope 0.25 timed out after 0.25 s\n"
                "script: line 1: last seen: Canvas/Panel/Row/Go_Button has no child \"Nope\"\n"},
        Failing{"TextNeverShows", "wait-text Canvas/Status_Text <b> 0.1\n", 1,
                "script: line 1: wait-text Canvas/Status_Text <b> 0.1 timed out after 0.1 s\n"
                "script: line 1: last seen: Canvas/Status_Text shows \"ready now\"\n"},
        Failing{"PictureNeverShows", "wait-sprite Canvas/Photo UI/ 0.1\n", 1,
                "script: line 1: wait-sprite Canvas/Photo UI/ 0.1 timed out after 0.1 s\n"
                "script: line 1: last seen: Canvas/Photo shows no picture\n"},
        Failing{"StillActive", "wait-gone Canvas/Panel 0.1 # a comment\n", 1,
                "script: line 1: wait-gone Canvas/Panel 0.1 timed out after 0.1 s\n"
                "script: line 1: last seen: Canvas/Panel is active\n"},
        Failing{"WrongScene", "wait-scene Title 0.1\n", 1,
                "script: line 1: wait-scene Title 0.1 timed out after 0.1 s\n"
                "script: line 1: last seen: scene \"Script/Fixture\"\n"},
        Failing{"UnknownCommand", "wait 0\nclick Canvas/Panel\nquit\n", 2,
                "script: line 2: unknown command \"click\"\n"},
        Failing{"BadArguments", "key home\n", 2, "script: line 1: usage: key back\n"},
        // Nothing after quit runs.
        Failing{"Quit", "quit\nclick\n", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptDriverTest, DumpShowsTheActiveSubtree) {
    const Ran ran = Run("dump Canvas/Panel\n");
    ASSERT_EQ(ran.code, 0) << ran.out;
    const std::string expected =
        "dump: {\"name\":\"Panel\",\"path\":\"Canvas/Panel\",\"active\":true,\"interactable\":false,"
        "\"rect\":{\"x\":0,\"y\":0,\"w\":1280,\"h\":720},\"text\":null,\"sprite\":null,\"alpha\":null,"
        "\"children\":[{\"name\":\"Row\",\"path\":\"Canvas/Panel/"
        "Row\",\"active\":true,\"interactable\":false,"
        "\"rect\":{\"x\":0,\"y\":0,\"w\":640,\"h\":360},\"text\":null,\"sprite\":null,\"alpha\":null,"
        "\"children\":[{\"name\":\"Go_Button\",\"path\":\"Canvas/Panel/Row/Go_Button\",\"active\":true,"
        "\"interactable\":true,\"rect\":{\"x\":100,\"y\":100,\"w\":100,\"h\":60},\"text\":null,\"sprite\":"
        "null,"
        "\"alpha\":1,\"children\":[]}]},{\"name\":\"Name_Field\",\"path\":\"Canvas/Panel/Name_Field\","
        "\"active\":true,\"interactable\":true,\"rect\":{\"x\":400,\"y\":100,\"w\":200,\"h\":50},\"text\":"
        "\"\","
        "\"sprite\":null,\"alpha\":1,\"children\":[{\"name\":\"Name_Field_Text\","
        "\"path\":\"Canvas/Panel/Name_Field/Name_Field_Text\",\"active\":true,\"interactable\":false,"
        "\"rect\":{\"x\":400,\"y\":100,\"w\":200,\"h\":50},\"text\":\"\",\"sprite\":null,\"alpha\":1,"
        "\"children\":[]}]}]}\n";
    EXPECT_EQ(ran.out, expected);
}

} // namespace
