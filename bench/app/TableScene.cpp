/*
 * Builds a static table layout under a given canvas, and returns how many objects hang below it.
 * The builder works back to front, from the desk through seats, hands, discards, melds and wall to
 * the menu, chips and texts. Pictures pass through one helper that checks that their sprite was
 * found, and rows of pieces add a helper that spaces them and one that picks their faces. Creation
 * order matters beyond looks: the motion benchmark finds the objects it moves by their index from
 * the end of the canvas's children.
 */
#include "TableScene.h"

#include "RequireAssets.h"

#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "shell/UiKit.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using engine::GameObject;
using engine::Vec2;

// The sprite path doubles as the object's name. The result of the sprite lookup goes to
// RequirePicture, so a missing picture is reported rather than measured as an empty one.
engine::Image* Picture(const std::string& sprite, GameObject& parent, Vec2 position, Vec2 size) {
    auto* image = UiKit::Picture(parent, sprite, position, size, sprite);
    RequirePicture("table scene", sprite.c_str(), image->sprite != nullptr);
    image->raycastTarget = false;
    return image;
}

engine::Text* Label(const std::string& text, GameObject& parent, Vec2 position, Vec2 size, int font_size) {
    return UiKit::Label(parent, "Text", position, size, font_size, UiKit::kLight,
                        engine::TextAnchor::MiddleCenter, text);
}

// The index wraps at 15, so callers may pass any non-negative start: "Seat3" with i = 22 gives
// "Pieces/Seat3/07".
std::string Face(const char* folder, int i) {
    char name[64];
    std::snprintf(name, sizeof name, "Pieces/%s/%02d", folder, i % 15);
    return name;
}

// A row of n pieces centred on `at`, each `step` apart, turned by `angle` degrees.
void Row(GameObject& parent, const char* folder, int n, int first, Vec2 at, Vec2 step, Vec2 size,
         float angle) {
    for (int i = 0; i < n; ++i) {
        // Offsets run symmetrically about zero: 16 pieces give k from -7.5 to 7.5, so the player's
        // hand, at x = 40 with step 66, spans centres from -455 to 535.
        const float k = static_cast<float>(i) - (n - 1) / 2.0f;
        auto* piece = Picture(Face(folder, first + i), parent, {at.x + step.x * k, at.y + step.y * k}, size);
        piece->rectTransform()->localRotation = angle;
    }
}

} // namespace

int BuildTableScene(GameObject& canvas) {
    auto* desk = Picture("Desk/Desk", canvas, {0, 0}, {0, 0});
    // Anchors at opposite corners with zero offsets stretch the desk over the whole canvas, which
    // is why it is created with size zero.
    desk->rectTransform()->SetAnchorsAndOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Seats: bottom (the player), right, top, left.
    const Vec2 panels[4] = {{-460, -300}, {540, 40}, {-300, 300}, {-540, 40}};
    const char* names[4] = {"我自己", "電腦一號", "王小明", "陳大文"};
    for (int s = 0; s < 4; ++s) {
        auto* panel = Picture("Table/SeatPanel", canvas, panels[s], {200, 84});
        // Parented to the panel, so the position is relative to the seat and not to the canvas.
        Picture("Avatar/Male/0", *panel->gameObject(), {-62, 0}, {64, 64});
        Label(names[s], *panel->gameObject(), {30, 16}, {120, 30}, 20);
        Label("12.5K", *panel->gameObject(), {30, -16}, {120, 30}, 20)->color = UiKit::kGold;
    }
    // Hands: the player's faces up, the others' from the side and the top.
    Row(canvas, "Hand", 16, 0, {40, -300}, {66, 0}, {64, 64}, 0);
    Row(canvas, "Seat1", 16, 3, {470, 40}, {0, 34}, {40, 40}, 90);
    Row(canvas, "Seat2", 16, 5, {40, 300}, {34, 0}, {40, 40}, 0);
    Row(canvas, "Seat3", 16, 7, {-470, 40}, {0, 34}, {40, 40}, -90);
    // The seas: four blocks of 2 rows of 10 discards.
    const Vec2 seas[4] = {{0, -150}, {260, 20}, {0, 170}, {-260, 20}};
    for (int s = 0; s < 4; ++s) {
        const bool across = s % 2 == 0;
        for (int r = 0; r < 2; ++r) {
            // The second row is shifted by 38, down for the bottom and top seats and right for the
            // side seats, leaving 2 units between the 36-unit pieces.
            const Vec2 at =
                across ? Vec2{seas[s].x, seas[s].y - 38.0f * r} : Vec2{seas[s].x + 38.0f * r, seas[s].y};
            Row(canvas, "Sea", 10, s * 3 + r, at, across ? Vec2{36, 0} : Vec2{0, 36}, {36, 36},
                across ? 0.0f : 90.0f);
        }
    }
    // Melds in front of each seat and the wall around the middle.
    const Vec2 melds[4] = {{-300, -220}, {400, -160}, {300, 230}, {-400, 200}};
    for (int s = 0; s < 4; ++s) {
        Row(canvas, "Score", 8, s * 2, melds[s], s % 2 == 0 ? Vec2{40, 0} : Vec2{0, 40}, {40, 40}, 0);
    }
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < 14; ++i) {
            // Fourteen pieces give k from -6.5 to 6.5; at 26 units each they touch, with centres
            // from -169 to 169.
            const float k = static_cast<float>(i) - 6.5f;
            const Vec2 at = side == 0   ? Vec2{26 * k, -80}
                            : side == 1 ? Vec2{190, 26 * k}
                            : side == 2 ? Vec2{26 * k, 110}
                                        : Vec2{-190, 26 * k};
            Picture("Pieces/Wall", canvas, at, {26, 26});
        }
    }
    // The turn's timer bar, the claim menu, the dealer mark and the dice.
    Picture("Table/TimerBar_Back", canvas, {0, -240}, {400, 16});
    auto* fill = Picture("Table/TimerBar_Fill", canvas, {0, -240}, {400, 16});
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->SetFillAmount(0.6f);
    const char* menu[] = {"Table/Menu/AGun", "Table/Menu/Eat", "Table/Menu/Pon", "Table/Menu/Cancel"};
    for (int i = 0; i < 4; ++i) {
        Picture(menu[i], canvas, {200.0f + 90 * i, -200}, {84, 84});
    }
    Picture("Table/Banker", canvas, {-560, -260}, {40, 40});
    Picture("Dice/Dice0/0", canvas, {-30, 20}, {48, 48});
    Picture("Dice/Dice1/0", canvas, {30, 20}, {48, 48});
    // Motion in TableFrameBench.cpp moves these ten by index, counting on exactly two labels and
    // then its dialog after them. Adding or reordering canvas children from here on would make it
    // move the wrong objects.
    for (int i = 0; i < 10; ++i) {
        Picture("Coin/0" + std::to_string(i % 8), canvas, {-200.0f + 40 * i, 80.0f + 10 * (i % 3)}, {40, 40});
    }
    Label("東風東局  剩餘 42 張", canvas, {0, 340}, {500, 36}, 26);
    Label("<color=#ffd75e>碰</color> 請選擇", canvas, {0, -120}, {300, 40}, 30);
    int made = -1; // the canvas itself is not made here
    // Visit walks nested objects too, so the avatars and labels inside the panels count, as would
    // anything already under the canvas.
    canvas.Visit([&](GameObject&) { ++made; });
    return made;
}
