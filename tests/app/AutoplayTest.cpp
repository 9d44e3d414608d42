// The app's own player on small scenes that carry the names of the real
// windows: what it taps, when it holds off, what it counts as a game.

#include "app/Autoplay.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/headless/Headless.h"
#include "support/Place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::headless::Headless;
using test_support::Place_Picture;

constexpr const char* kScene = "Autoplay/Fixture";
constexpr const char* kTable = "Tessaro"; // the player acts at a table only in the scene of that name

engine::Button* Button(GameObject* parent, const std::string& name, engine::Vec2 at) {
    return Place_Picture(parent, name, at, {80, 60})->AddComponent<engine::Button>();
}

std::function<void(GameObject&)> scene_builder;

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Reset(); }
    void TearDown() override { Headless::Reset(); }

    void Load(std::function<void(GameObject&)> build, const char* scene = kScene) {
        scene_builder = std::move(build);
        engine::SceneManager::Register(scene, [](GameObject& canvas) { scene_builder(canvas); });
        engine::SceneManager::LoadScene(scene);
        Headless::Step();
    }

    // The next `count` lines the player gives.
    static std::vector<std::string> Lines(app::Autoplay& player, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(player.Next(0).value_or("(none)"));
        }
        return lines;
    }
};

TEST_F(AutoplayTest, RetriesALostConnectionOnceTheDialogIsThereAndNotWhileItIsCovered) {
    GameObject* cover = nullptr;
    Load([&cover](GameObject& canvas) {
        GameObject* dialog = Place_Picture(&canvas, "TDiscount_Window", {0, 0}, {1280, 720});
        Button(dialog, "Retry_Button", {500, 300});
        cover = Place_Picture(&canvas, "Cover", {400, 200}, {400, 300});
        cover->SetActive(false);
    });
    app::Autoplay player({.seed = 1});
    // A moment for the dialog to come in, then the tap, then the pause before a second try.
    EXPECT_EQ(Lines(player, 3),
              (std::vector<std::string>{"wait 0.3", "tap \"Canvas/TDiscount_Window/Retry_Button\"",
                                        "wait 1.500000"}));
    cover->SetActive(true);
    EXPECT_EQ(Lines(player, 3), (std::vector<std::string>{"wait 0.3", "wait 0.25", "wait 0.25"}));
    cover->SetActive(false);
    EXPECT_EQ(Lines(player, 1), (std::vector<std::string>{"tap \"Canvas/TDiscount_Window/Retry_Button\""}));
}

// A notice of too few chips: free chips when it offers them, else it is closed
// (it must not stay over a table whose controls the player would go on tapping).
TEST_F(AutoplayTest, ANoticeOfTooFewChipsAsksForFreeChipsOrIsClosed) {
    engine::Button* free = nullptr;
    Load([&free](GameObject& canvas) {
        GameObject* notice = Place_Picture(&canvas, "TNoService_Window", {0, 0}, {1280, 720});
        Button(notice, "OK_Button", {300, 300});
        free = Button(notice, "Cancel_Button", {700, 300});
    });
    app::Autoplay player({.seed = 1});
    EXPECT_EQ(Lines(player, 2),
              (std::vector<std::string>{"wait 0.3", "tap \"Canvas/TNoService_Window/Cancel_Button\""}));
    free->gameObject()->SetActive(false);
    EXPECT_EQ(Lines(player, 3), (std::vector<std::string>{"wait 1.000000", "wait 0.3",
                                                          "tap \"Canvas/TNoService_Window/OK_Button\""}));
}

TEST_F(AutoplayTest, CountsEachRoundOverOnceWhileItIsShown) {
    GameObject* scoring = nullptr;
    engine::Text* notice = nullptr;
    engine::Image* hidden = nullptr;
    GameObject* own = nullptr; // a piece of the own hand: shown once dealt
    Load([&](GameObject& canvas) {
        scoring = Place_Picture(&canvas, "THuTai_Window", {0, 0}, {100, 100});
        scoring->SetActive(false);
        notice = Place_Picture(&canvas, "Round_Text", {0, 0}, {100, 100})->AddComponent<engine::Text>();
        GameObject* hand = Place_Picture(&canvas, "HandPa_Player2", {0, 0}, {10, 10});
        hidden = Place_Picture(hand, "Pa (0)", {0, 0}, {10, 10})->GetComponent<engine::Image>();
        own = Place_Picture(Place_Picture(&canvas, "HandPa_Player0", {0, 0}, {10, 10}), "Pa (0)", {0, 0},
                            {10, 10});
        own->SetActive(false);
    });
    app::Autoplay player({.seed = 1, .games = 3});
    const auto watch = [&player](int frames) {
        for (int i = 0; i < frames; ++i) {
            player.Watch();
        }
    };
    notice->text = "東風東局"; // the title of a deal is no round over
    watch(3);
    // A round over seen before a deal (entering a table at its scoring) is no game of this player's.
    scoring->SetActive(true);
    watch(2);
    EXPECT_EQ(player.games_played(), 0);
    scoring->SetActive(false);
    own->SetActive(true);
    watch(2);
    scoring->SetActive(true);
    watch(5);
    EXPECT_EQ(player.games_played(), 1);
    scoring->SetActive(false);
    watch(2);
    notice->text = "海底流局"; // a drawn round
    watch(4);
    EXPECT_EQ(player.games_played(), 2);
    notice->text.clear();
    // Another player's hand turned face up: the round is over before any window says so.
    hidden->sprite = engine::Sprite::Blank("Pieces/Seat2/00", 1, 1);
    watch(2);
    EXPECT_EQ(player.games_played(), 2);
    hidden->sprite = engine::Sprite::Blank("Pieces/Seat2/09", 1, 1);
    watch(3);
    EXPECT_EQ(player.games_played(), 3);
}

TEST_F(AutoplayTest, DiscardsAPieceThatCanBeTappedAndThenLooksAtTheOtherHands) {
    Load(
        [](GameObject& canvas) {
            GameObject* hand = Place_Picture(&canvas, "HandPa_Player0", {0, 0}, {1280, 100});
            hand->GetComponent<engine::Image>()->raycastTarget = false;
            for (int slot = 0; slot < 3; ++slot) {
                Button(hand, "Pa (" + std::to_string(slot) + ")", {100.0f * slot, 0})->interactable =
                    slot == 1;
            }
            Place_Picture(&canvas, "SelectPa_Info_Image", {0, 600}, {100, 40})
                ->GetComponent<engine::Image>()
                ->raycastTarget = false;
            GameObject* desk = Place_Picture(&canvas, "TDesk_Plane", {0, 200}, {10, 10});
            for (int seat = 1; seat < 4; ++seat) {
                Place_Picture(desk, "HandPa_Player" + std::to_string(seat), {0, 0}, {10, 10});
            }
        },
        kTable);
    app::Autoplay player({.seed = 7});
    EXPECT_EQ(Lines(player, 6),
              (std::vector<std::string>{"wait 0.3", "tap \"Canvas/HandPa_Player0/Pa (1)\"", "wait 0.300000",
                                        "dump \"Canvas/TDesk_Plane/HandPa_Player1\"",
                                        "dump \"Canvas/TDesk_Plane/HandPa_Player2\"",
                                        "dump \"Canvas/TDesk_Plane/HandPa_Player3\""}));
}

} // namespace
