// The table scene's layout at a 16:9, a phone's 19.5:9 (also at a phone's
// density, where the banner's band is higher) and a 4:3 screen, with every
// hand full, every meld of four pieces and the banner strip shown: no seat
// panel, turn frame or control covers a piece, none covers another, no claim
// banner covers the controls of the own turn, the top row and the seats with
// their marks lie below the banner, and everything lies on the screen.
#include "../shell/ShellFixture.h"

#include "engine/RectTransform.h"
#include "session/TClient.h"
#include "shell/TAD_Image.h"
#include "support/Scene_Server.h"
#include "table/TDesk_Plane.h"
#include "table/THandPa.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Player.h"
#include "table/TTessaro_Scene.h"

#include <ostream>
#include <string>
#include <vector>

namespace engine {

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << " (" << r.x << ", " << r.y << " " << r.width << " x " << r.height << ")";
}

} // namespace engine

namespace {

using engine::GameObject;
using engine::Rect;
using Names = TTessaro_Manger::Names;

struct Placed {
    std::string name;
    Rect rect;
    std::string row = name; // pieces of one row may lie on each other's edge
};

// Rectangles that share more than a hair (pieces of one row may touch).
bool Overlap(const Rect& a, const Rect& b) {
    constexpr float kHair = 0.5f;
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kHair && h > kHair;
}

bool Within(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

bool Inside(const Rect& r, engine::Vec2 canvas) {
    return Within(r, Rect{0, 0, canvas.x, canvas.y});
}

// A screen; a phone's density makes the banner's band higher.
struct Shape {
    int width, height;
    float dpi = 160;
};

std::string Shape_Name(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " at " + std::to_string(int(s.dpi)) +
           " dpi";
}

class TableLayoutTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        server.Serve_Client(folder);
        TTessaro_Scene::Register();
        engine::SceneManager::LoadScene(TTessaro_Scene::kScene);
        H::Step();
    }
    void TearDown() override {
        TClient::Instance().Discount_Server();
        H::Step();
        ShellTest::TearDown();
    }

    // Every hand full and both melds of every seat of four pieces, the seat panels and the banner shown.
    static void Fill_Table() {
        TDesk_Plane* desk = TDesk_Plane::Instance();
        desk->Show();
        for (int s = 0; s < TDesk_Plane::kSeats; ++s) {
            for (int k = 0; k < TDesk_Plane::kHand; ++k)
                desk->Display_HandPa(s, k, k + 1, false);
            desk->Display_PaSet0(s, 3, 1, 1, 1, 1);
            desk->Display_PaSet1(s, 3, 2, 2, 2, 2);
            Object(TTessaro_Player::Seat_Name(s))->SetActive(true);
        }
        TAD_Image::Instance()->Show();
    }

    // The screen of that shape with the table filled and laid out: the canvas's size.
    static engine::Vec2 Full_Table_On(const Shape& shape) {
        H::SetScreen(shape.width, shape.height, shape.dpi);
        Fill_Table();
        H::Step();
        return engine::SceneManager::CanvasSize();
    }

    static GameObject* Object(const std::string& name) {
        GameObject* object = engine::SceneManager::Active().Canvas()->FindChild(name);
        EXPECT_TRUE(object) << name;
        return object;
    }
    static Placed Place(const std::string& name) {
        return {name, Object(name)->rectTransform()->CanvasRect()};
    }

    // The shown piece views of every seat's hand and melds.
    static std::vector<Placed> Pieces() {
        TDesk_Plane* desk = TDesk_Plane::Instance();
        std::vector<Placed> pieces;
        auto add = [&](const char* row, int seat, const auto& views) {
            for (std::size_t k = 0; k < views.size(); ++k)
                if (views[k]->gameObject()->activeInHierarchy())
                    pieces.push_back({"seat " + std::to_string(seat) + " " + row + " " + std::to_string(k),
                                      views[k]->rectTransform()->CanvasRect(),
                                      "seat " + std::to_string(seat) + " " + row});
        };
        for (int s = 0; s < TDesk_Plane::kSeats; ++s) {
            add("hand", s, desk->FHandPa_ary[s]);
            add("meld 0", s, desk->FPaSet0_ary[s]);
            add("meld 1", s, desk->FPaSet1_ary[s]);
        }
        return pieces;
    }

    static constexpr const char* kTop_Row[] = {Names::Back_Button, Names::Option_Button,
                                               Names::Chat_Text_InputField, Names::Send_Chat_Button,
                                               Names::RoomId_Text};

    // The seat panels, every control that stays on the table and the claim banners.
    static std::vector<Placed> Panels_And_Controls() {
        std::vector<Placed> placed;
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s)
            placed.push_back(Place(TTessaro_Player::Seat_Name(s)));
        for (const char* name : kTop_Row)
            placed.push_back(Place(name));
        placed.push_back(Place(Names::AI_Button));
        placed.push_back(Place(Names::Feeling_Button));
        placed.push_back(Place(TTessaro_Scene::kTalk_Button));
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) // the claim banners, shown one at a time
            placed.push_back(Place(Names::Pa_Info + std::to_string(s)));
        return placed;
    }

    test_support::Scene_Server server;
    static constexpr Shape kShapes[] = {{1280, 720}, {2340, 1080}, {2340, 1080, 480}, {1024, 768}};
};

TEST_F(TableLayoutTest, NoSeatPanelOrControlCoversAPieceOrAnotherAndAllLieOnTheScreen) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        const engine::Vec2 canvas = Full_Table_On(shape);
        const std::vector<Placed> pieces = Pieces();
        ASSERT_EQ(pieces.size(), 4u * (8 + 4 + 4));
        const std::vector<Placed> controls = Panels_And_Controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(Inside(controls[i].rect, canvas)) << controls[i].name << controls[i].rect;
            for (const Placed& piece : pieces)
                EXPECT_FALSE(Overlap(controls[i].rect, piece.rect))
                    << controls[i].name << controls[i].rect << " covers " << piece.name << piece.rect;
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(controls[i].rect, controls[j].rect))
                    << controls[i].name << controls[i].rect << " covers " << controls[j].name
                    << controls[j].rect;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(Inside(pieces[i].rect, canvas)) << pieces[i].name << pieces[i].rect;
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                if (pieces[i].row != pieces[j].row) {
                    EXPECT_FALSE(Overlap(pieces[i].rect, pieces[j].rect))
                        << pieces[i].name << pieces[i].rect << " on " << pieces[j].name << pieces[j].rect;
                }
            }
        }
    }
}

// The marks of a seat (banker and run, ready) and its score change lie within its panel, so no other
// seat's panel covers them, and no panel reaches into the banner's band, which is dark or covered by
// the banner.
TEST_F(TableLayoutTest, EverySeatWithItsMarksAndScoreLiesBelowTheBannerStrip) {
    const char* marks[] = {TTessaro_Player::Names::Banker_Image, TTessaro_Player::Names::Banker_Text,
                           TTessaro_Player::Names::TenPa_Image, TTessaro_Player::Names::Add_Score_Text};
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        Full_Table_On(shape);
        const Rect strip = Place(TAD_Image::kLookup_Name).rect;
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) {
            const Placed seat = Place(TTessaro_Player::Seat_Name(s));
            EXPECT_FALSE(Overlap(seat.rect, strip)) << seat.name << seat.rect << " reaches into" << strip;
            for (const char* mark : marks) {
                const Rect at = Object(seat.name)->FindChild(mark)->rectTransform()->CanvasRect();
                EXPECT_TRUE(Within(at, seat.rect))
                    << seat.name << "/" << mark << at << " outside" << seat.rect;
            }
        }
    }
}

// The blinking frame of the seat whose turn it is lies wholly on the screen, over no other seat's panel,
// no piece and none of the top controls, so the turn reads as that seat's alone.
TEST_F(TableLayoutTest, EverySeatsSelectionFrameStaysWithinItsOwnArea) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        const engine::Vec2 canvas = Full_Table_On(shape);
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) {
            auto* seat = Object(TTessaro_Player::Seat_Name(s))->GetComponent<TTessaro_Player>();
            seat->Selected(true);
            const Placed frame{"seat " + std::to_string(s) + " frame",
                               seat->Selected_Image->rectTransform()->CanvasRect()};
            seat->Selected(false);
            EXPECT_TRUE(Inside(frame.rect, canvas)) << frame.name << frame.rect;
            std::vector<Placed> others = Pieces();
            for (int o = 0; o < TTessaro_Player::kSeat_Count; ++o)
                if (o != s)
                    others.push_back(Place(TTessaro_Player::Seat_Name(o)));
            for (const char* name : kTop_Row)
                others.push_back(Place(name));
            for (const Placed& other : others)
                EXPECT_FALSE(Overlap(frame.rect, other.rect))
                    << frame.name << frame.rect << " covers " << other.name << other.rect;
        }
    }
}

// Every seat's chat bubble, all shown at once with a long line, lies wholly on the screen, over no other
// seat's panel, no other bubble and none of the top controls, with its text inside it; so a player sees
// what every seat types.
TEST_F(TableLayoutTest, EverySeatsChatBubbleLiesOnTheScreenClearOfTheOtherSeatsAndTheTopControls) {
    const std::string line = "a long line that somebody typed at the table, longer than any bubble holds";
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        H::SetScreen(shape.width, shape.height, shape.dpi);
        Fill_Table();
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s)
            Object(TTessaro_Player::Seat_Name(s))->GetComponent<TTessaro_Player>()->Display_Chat(line);
        H::Step();
        const engine::Vec2 canvas = engine::SceneManager::CanvasSize();
        std::vector<Placed> bubbles;
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) {
            GameObject* bubble =
                Object(TTessaro_Player::Seat_Name(s))->FindChild(TTessaro_Player::Names::Chat_Group);
            ASSERT_TRUE(bubble && bubble->activeInHierarchy()) << "seat " << s;
            bubbles.push_back(
                {"seat " + std::to_string(s) + " bubble", bubble->rectTransform()->CanvasRect()});
            const Rect text =
                bubble->FindChild(TTessaro_Player::Names::Chat_Text)->rectTransform()->CanvasRect();
            EXPECT_TRUE(Within(text, bubbles.back().rect)) << bubbles.back().name << " text" << text;
        }
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) {
            const Placed& bubble = bubbles[static_cast<std::size_t>(s)];
            EXPECT_TRUE(Inside(bubble.rect, canvas)) << bubble.name << bubble.rect;
            std::vector<Placed> others;
            for (int o = 0; o < TTessaro_Player::kSeat_Count; ++o)
                if (o != s) {
                    others.push_back(Place(TTessaro_Player::Seat_Name(o)));
                    others.push_back(bubbles[static_cast<std::size_t>(o)]);
                }
            for (const char* name : kTop_Row)
                others.push_back(Place(name));
            others.push_back(Place(TAD_Image::kLookup_Name)); // the banner's band
            for (const Placed& other : others)
                EXPECT_FALSE(Overlap(bubble.rect, other.rect))
                    << bubble.name << bubble.rect << " covers " << other.name << other.rect;
        }
    }
}

// A seat that claims is often the next to play: its banner is still up while the turn arrow, the hint
// and the menu of the own turn come, and lies beside them.
TEST_F(TableLayoutTest, NoClaimBannerCoversTheControlsOfTheOwnTurn) {
    const std::string turn[] = {Names::Pa_Menu, Names::SelectPa_Info_Image, Names::Timer_Bar,
                                std::string(Names::Arrow) + "0"};
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        H::SetScreen(shape.width, shape.height, shape.dpi);
        H::Step();
        for (int s = 0; s < TTessaro_Player::kSeat_Count; ++s) {
            const Placed banner = Place(Names::Pa_Info + std::to_string(s));
            for (const std::string& name : turn) {
                const Placed control = Place(name);
                EXPECT_FALSE(Overlap(banner.rect, control.rect))
                    << banner.name << banner.rect << " covers " << name << control.rect;
            }
        }
    }
}

TEST_F(TableLayoutTest, TheTopControlsLieBelowTheBannerAndComeBackUpWithoutIt) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(Shape_Name(shape));
        H::SetScreen(shape.width, shape.height, shape.dpi);
        const Rect without = Place(Names::Back_Button).rect;
        TAD_Image::Instance()->Show();
        H::Step();
        const Rect banner = Place(TAD_Image::kLookup_Name).rect;
        ASSERT_GT(banner.height, 5.0f) << "the banner has its band at this shape";
        for (const char* name : kTop_Row) {
            const Rect control = Place(name).rect;
            EXPECT_FALSE(Overlap(control, banner)) << name;
            EXPECT_GT(control.y + control.height, banner.y - 24) << name << " keeps close to the banner";
        }
        EXPECT_FLOAT_EQ(Place(Names::Back_Button).rect.y, without.y - banner.height);
        Object(TAD_Image::kLookup_Name)->SetActive(false);
        H::Step();
        EXPECT_FLOAT_EQ(Place(Names::Back_Button).rect.y, without.y);
        THelper::Hide_Banner();
    }
}

} // namespace
