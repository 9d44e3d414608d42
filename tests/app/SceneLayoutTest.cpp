// Every scene laid out for the screen's shape: what belongs to an edge or a
// corner keeps its distance from that edge or corner, what belongs in the
// middle keeps its distance from the middle, and backgrounds cover the whole
// canvas without distortion; the 16:9 layout is the reference.

#include "app/Game_Windows.h"
#include "app/ShellPreview.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"
#include "lobby/TTitle_Scene.h"
#include "table/TService_Clients.h"
#include "table/TTessaro_Scene.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using engine::headless::Headless;

// Any object of that name under the canvas, shown or not.
GameObject* Lookup(GameObject& from, const std::string& name) {
    if (from.name() == name)
        return &from;
    for (std::size_t i = 0; i < from.childCount(); ++i)
        if (GameObject* found = Lookup(*from.GetChild(i), name))
            return found;
    return nullptr;
}

// Every object with a button under `from` (a button's own parts are not counted again).
void Buttons_Under(GameObject& from, std::vector<GameObject*>& out) {
    if (from.GetComponent<engine::Button>()) {
        out.push_back(&from);
        return;
    }
    for (std::size_t i = 0; i < from.childCount(); ++i)
        Buttons_Under(*from.GetChild(i), out);
}

// Where an object keeps to: the point of its rectangle and of the canvas at
// these fractions ({0, 1} the top left corner, {0.5, 0.5} the middle).
struct Placed {
    const char* scene;
    const char* object;
    Vec2 keeps_to;
};

class SceneLayout : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("tessaro-layout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        engine::PlayerPrefs::Open(folder_ / "prefs");
        Headless::Reset();
        TService_Clients::Register();
        app::ShellPreview::Register(false);
        TTitle_Scene::Register();
        app::Game_Windows::Register();
        TTessaro_Scene::Register();
    }
    void TearDown() override {
        Headless::Reset();
        std::filesystem::remove_all(folder_);
    }

    // The object's rectangle on a screen of that size.
    static Rect On_Screen(const Placed& p, int width, int height) {
        Headless::SetScreen(width, height, 160);
        if (engine::SceneManager::Active().name() != p.scene)
            engine::SceneManager::LoadScene(p.scene);
        GameObject* object = Lookup(*engine::SceneManager::Active().Canvas(), p.object);
        EXPECT_TRUE(object) << p.object;
        return object ? object->rectTransform()->CanvasRect() : Rect{};
    }
    // From the canvas's point to the object's, both at the fractions it keeps to.
    static Vec2 Offset(const Rect& r, Vec2 at, Vec2 canvas) {
        return Vec2{r.x + r.width * at.x, r.y + r.height * at.y} - canvas.Scale(at);
    }

    std::filesystem::path folder_;
};

TEST_F(SceneLayout, EdgeAndCornerPartsFollowTheScreenAndTheRestStaysCentredAtItsSize) {
    const Placed cases[] = {
        {"Tessaro", "Back_Button", {0, 1}},
        {"Tessaro", "Option_Button", {1, 1}},
        {"Tessaro", "AI_Button", {1, 0}},
        {"Tessaro", "Feeling_Button", {1, 0}},
        {"Tessaro", "Chat_Text_InputField", {0, 1}},
        {"Tessaro", "Send_Chat_Button", {0, 1}},
        {"Tessaro", "RoomId_Text", {0.5f, 1}},
        {"Tessaro", "Tray_Image", {0.5f, 0.5f}},
        {"Tessaro", "Pa (0)", {0.5f, 0.5f}},
        {"Tessaro", "SeaPa (0)", {0.5f, 0.5f}},
        {"Tessaro", "Tessaro_Player0", {0.5f, 0.5f}},
        {"Tessaro", "Tessaro_Player1", {0.5f, 0.5f}},
        {"Tessaro", "Pa_Menu", {0.5f, 0.5f}},
        {"Title", "ProFile_Image", {0, 1}},
        {"Title", "Chip_Text", {0, 1}},
        {"Title", "LeaderBoard_Button", {1, 1}},
        {"Title", "TMarquee_Panel", {0.5f, 1}},
        {"Title", "TLobby_Plane", {0.5f, 0.5f}},
        {"Title", "Room_Group", {0.5f, 0.5f}},
        {"Title", "BundleVersion_Text", {1, 0}},
        {"Title", "Talk_Button", {1, 0}},
        {"Shell", "Title", {0.5f, 1}},
        {"Shell", "Preview_Buttons", {0.5f, 0}},
    };
    struct Screen {
        int width, height;
        Vec2 canvas;
    };
    const Screen screens[] = {{2340, 1080, {1560, 720}}, {1024, 768, {1280, 960}}};
    for (const Placed& p : cases) {
        const Rect reference = On_Screen(p, 1280, 720);
        const Vec2 offset = Offset(reference, p.keeps_to, {1280, 720});
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(p.scene) + " " + p.object + " on " + std::to_string(s.width) + "x" +
                         std::to_string(s.height));
            const Rect r = On_Screen(p, s.width, s.height);
            EXPECT_FLOAT_EQ(r.width, reference.width) << "drawn at its own size";
            EXPECT_FLOAT_EQ(r.height, reference.height);
            const Vec2 moved = Offset(r, p.keeps_to, s.canvas);
            EXPECT_NEAR(moved.x, offset.x, 0.01f);
            EXPECT_NEAR(moved.y, offset.y, 0.01f);
        }
    }
}

TEST_F(SceneLayout, BackgroundsCoverTheWholeCanvasWithoutDistortion) {
    const Placed cases[] = {
        {"Title", "BackGround_Image", {}},
        {"Shell", "BackGround_Image", {}},
        {"Tessaro", "TDesk_Plane", {}},
    };
    for (const Placed& p : cases) {
        for (const auto& [width, height] : {std::pair{1280, 720}, {2340, 1080}, {1024, 768}, {720, 1280}}) {
            SCOPED_TRACE(std::string(p.scene) + " " + p.object + " on " + std::to_string(width) + "x" +
                         std::to_string(height));
            const Rect r = On_Screen(p, width, height);
            const Vec2 canvas = engine::SceneManager::CanvasSize();
            EXPECT_LE(r.x, 0.01f);
            EXPECT_LE(r.y, 0.01f);
            EXPECT_GE(r.x + r.width, canvas.x - 0.01f);
            EXPECT_GE(r.y + r.height, canvas.y - 0.01f);
            if (std::string(p.object) == "BackGround_Image") { // a picture, not a frame: its own shape
                EXPECT_NEAR(r.width / r.height, 16.0f / 9.0f, 0.001f);
            }
        }
    }
}

// The talk button's hint, shown for the lobby's first seconds, lies over none of the lobby's tiles or
// buttons (the talk button's own included) and lies on the screen, so none is hidden or hard to reach
// while it shows.
TEST_F(SceneLayout, TheTalkButtonsHintInTheLobbyCoversNoTileOrButton) {
    for (const auto& [width, height] : {std::pair{1280, 720}, {2340, 1080}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Rect hint = On_Screen({"Title", "Chat_Info_Image", {}}, width, height);
        const Vec2 size = engine::SceneManager::CanvasSize();
        EXPECT_TRUE(hint.x >= 0 && hint.y >= 0 && hint.x + hint.width <= size.x &&
                    hint.y + hint.height <= size.y)
            << "the hint lies on the screen";
        GameObject& canvas = *engine::SceneManager::Active().Canvas();
        std::vector<GameObject*> covered;
        for (const char* part : {"Top_Bar", "TLobby_Plane"})
            if (GameObject* from = Lookup(canvas, part))
                Buttons_Under(*from, covered);
        EXPECT_GE(covered.size(), 10u) << "the top bar's seven buttons and the three area tiles";
        covered.push_back(Lookup(canvas, "Talk_Button"));
        for (GameObject* object : covered) {
            ASSERT_TRUE(object);
            const Rect r = object->rectTransform()->CanvasRect();
            const float w = std::min(hint.x + hint.width, r.x + r.width) - std::max(hint.x, r.x);
            const float h = std::min(hint.y + hint.height, r.y + r.height) - std::max(hint.y, r.y);
            EXPECT_FALSE(w > 0.5f && h > 0.5f)
                << "the hint (" << hint.x << ", " << hint.y << " " << hint.width << " x " << hint.height
                << ") covers " << object->name() << " (" << r.x << ", " << r.y << " " << r.width << " x "
                << r.height << ")";
        }
    }
}

// The scenes drawn on a phone's screen: no black bar at either side.
TEST_F(SceneLayout, APhonesScreenIsFilledToItsEdgesWithNoBlackBar) {
    auto renderer = engine::SdlRenderer::CreateOffscreen(
        2340, 1080, engine::SdlFonts::FindDefault().value_or(engine::SdlFonts::Face{}));
    ASSERT_TRUE(renderer);
    renderer->UpdateScreen();
    for (const char* scene : {"Title", "Shell", "Tessaro"}) {
        SCOPED_TRACE(scene);
        engine::SceneManager::LoadScene(scene);
        renderer->Draw();
        const engine::Texture frame = renderer->ReadPixels();
        ASSERT_EQ(frame.width, 2340);
        // The bars were the renderer's own black: no pixel of the outer columns is
        // (below the top edge, where the ad banner's strip may lie).
        int black = 0;
        for (int y = 100; y < frame.height; ++y) {
            for (int x : {0, 1, 2, frame.width - 3, frame.width - 2, frame.width - 1}) {
                const std::uint8_t* p = frame.Pixel(x, y);
                black += p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
        }
        EXPECT_EQ(black, 0);
    }
    renderer.reset();
    if (TTF_WasInit())
        TTF_Quit();
}

} // namespace
