/*
 * Lays out the mahjong table and switches its pieces on and off. Build_Template creates the wall,
 * sea, put pieces and the hands of seats 1 to 3 under numbered names, and Build_Player0_Hand puts
 * seat 0's hand beside the desk on the canvas. Awake finds them all again by those names, stores
 * them in arrays and hides them, so seat 0's hand must exist before Awake runs. After that the
 * Display methods only show, hide or change existing pieces and create none.
 */
#include "table/TDesk_Plane.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "shell/UiKit.h"
#include "table/TBankPa.h"
#include "table/THandPa.h"
#include "table/TPutPa.h"
#include "table/TSeaPa.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// The sprite folder each seat's pieces are drawn from (drawn for its side of the table).
constexpr const char* kSeat_Pieces[TDesk_Plane::kSeats] = {"Pieces/Hand", "Pieces/Seat1", "Pieces/Seat2",
                                                           "Pieces/Seat3"};

std::vector<engine::SpritePtr> Faces(const char* folder) {
    std::vector<engine::SpritePtr> faces;
    // The index in the list is the piece code, 0 to 14. A sprite that fails to load still takes
    // its slot, so later codes keep their index. The name is padded to two digits, as in "/03".
    for (int code = 0; code <= 14; ++code) {
        char name[8];
        std::snprintf(name, sizeof name, "/%02d", code);
        faces.push_back(engine::Resources::LoadSprite(std::string(folder) + name));
    }
    return faces;
}

// Where slot k of a seat's hand and its melds lie, in the container's space,
// and how large a piece is: the local hand large along the bottom, the top
// seat facing it, the side seats in columns; each seat's melds lie in front
// of its hand, towards the middle. Every piece stays clear of the seat panels
// (the side seats' panels above their columns, the top seat's at its right)
// and of the controls in the screen's corners.
struct Seat_Layout {
    Vec2 origin;    // slot 0
    Vec2 step;      // from one slot to the next
    float gap;      // extra space before slot 7, the drawn piece
    float size;     // a hand piece
    Vec2 meld0;     // first meld's piece 0
    Vec2 meld1;     // second meld's piece 0
    Vec2 meld_step; // from one meld piece to the next
    float meld_size;
};

// The rows are seats 0 to 3: bottom, right, top and left. Places count from the middle of the
// container, and the sign of a step gives the direction the row grows in: the top seat runs
// leftwards and the left seat downwards.
constexpr Seat_Layout kLayouts[TDesk_Plane::kSeats] = {
    {{-262, -296}, {86, 0}, 18, 84, {270, -226}, {270, -172}, {50, 0}, 50},
    {{548, -232}, {0, 38}, 8, 40, {500, -100}, {458, -100}, {0, 38}, 38},
    {{180, 280}, {-46, 0}, 12, 46, {200, 222}, {-80, 222}, {-40, 0}, 40},
    {{-548, 83}, {0, -38}, 8, 40, {-500, 82}, {-458, 82}, {0, -38}, 38},
};

void Build_Seat(GameObject& container, int seat) {
    const Seat_Layout& l = kLayouts[seat];
    const auto faces = Faces(kSeat_Pieces[seat]);
    for (int k = 0; k < TDesk_Plane::kHand; ++k) {
        Vec2 at = l.origin + l.step * static_cast<float>(k);
        // Moves the last slot further along by the gap. A step lies along one axis, so the sum of
        // its parts is its length, and dividing by it scales the step to the gap. For seat 0, slot
        // 7 goes to x = -262 + 7 * 86 + 18 = 358; for seat 3 the 8 units go downwards. The minimum
        // of 1 rules out a division by zero.
        if (k == TDesk_Plane::kHand - 1)
            at = at + l.step * (l.gap / std::max(1.0f, std::abs(l.step.x) + std::abs(l.step.y)));
        auto* image = UiKit::Picture(container, TDesk_Plane::Numbered("Pa", k), at, {l.size, l.size},
                                     kSeat_Pieces[seat] + std::string("/00"), {0.9f, 0.85f, 0.7f, 1});
        // Only the local seat's pieces can be pressed; those of the other seats let the pointer
        // through. The Button goes on before THandPa, so it is there when that component is added.
        if (seat == 0)
            image->gameObject()->AddComponent<engine::Button>();
        else
            image->raycastTarget = false;
        image->gameObject()->AddComponent<THandPa>()->Pa_Sprint_ary = faces;
    }
    // Both melds share the step and size of the layout and differ only in origin and name.
    // Look_Up_Seat finds them by the same names, so change the two together.
    for (int m = 0; m < 2; ++m) {
        const Vec2 origin = m == 0 ? l.meld0 : l.meld1;
        for (int k = 0; k < TDesk_Plane::kMeld; ++k) {
            auto* image =
                UiKit::Picture(container, TDesk_Plane::Numbered(m == 0 ? "PaSet0" : "PaSet1", k),
                               origin + l.meld_step * static_cast<float>(k), {l.meld_size, l.meld_size},
                               kSeat_Pieces[seat] + std::string("/00"), {0.9f, 0.85f, 0.7f, 1});
            image->raycastTarget = false;
            image->gameObject()->AddComponent<THandPa>()->Pa_Sprint_ary = faces;
        }
    }
}

// The wall as a ring of 14 pieces a side around the sea, taken clockwise from the top left.
Vec2 Wall_Place(int i) {
    // Pieces 0 to 13 run right along the top, 14 to 27 down the right side, 28 to 41 left along
    // the bottom, and the rest up the left side. Piece 0 is at {-260, 176}, 13 at {260, 176}, 14
    // at {292, 156} and 27 at {292, -143}.
    const int side = i / 14;
    const float k = static_cast<float>(i % 14);
    switch (side) {
    case 0:
        return {-260 + k * 40, 176};
    case 1:
        return {292, 156 - k * 23};
    case 2:
        return {260 - k * 40, -176};
    default:
        return {-292, -156 + k * 23};
    }
}

constexpr Vec2 kPutPa_Place[TDesk_Plane::kSeats] = {{0, -226}, {370, 0}, {0, 224}, {-370, 0}};

} // namespace

std::string TDesk_Plane::Numbered(const char* name, int n) {
    // Numbered("Pa", 3) gives "Pa (3)". Building and lookup both take their names from here, so
    // they cannot drift apart.
    return std::string(name) + " (" + std::to_string(n) + ")";
}

void TDesk_Plane::Build_Template(GameObject& root) {
    UiKit::Stretch(root);
    // The felt and its rim cover the whole screen; the tray where the wall and the sea lie stays at its
    // own size in the middle, like the pieces on it.
    engine::Image* felt = UiKit::Dress(root, "Desk/Desk", {0.05f, 0.35f, 0.2f, 1});
    // A sliced image keeps its border at its own thickness while the middle stretches, so the rim
    // is not distorted on a wide screen.
    felt->type = engine::Image::Type::Sliced;
    felt->raycastTarget = false;
    UiKit::Picture(root, Names::Tray_Image, {0, 0}, {560, 480}, "Desk/Tray", engine::Color::Clear())
        ->raycastTarget = false;
    GameObject* content = UiKit::Node(root, Names::Content, {0, 0}, {1280, 720});
    for (int i = 0; i < kWall; ++i) {
        auto* piece = UiKit::Picture(root, Numbered("BankPa", i), Wall_Place(i), {30, 30}, "Pieces/Wall",
                                     {0.1f, 0.4f, 0.25f, 1});
        piece->raycastTarget = false;
        piece->gameObject()->AddComponent<TBankPa>();
    }
    const auto sea_faces = Faces("Pieces/Sea");
    for (int i = 0; i < kSea; ++i) {
        // Seven pieces a row, 46 apart, with the columns centred on the middle: piece 0 is at
        // {-138, 69}, piece 6 at {138, 69}, and piece 10, in column 3 of row 1, at {0, 23}.
        const Vec2 at{-138.0f + static_cast<float>(i % 7) * 46, 69.0f - static_cast<float>(i / 7) * 46};
        auto* piece =
            UiKit::Picture(root, Numbered("SeaPa", i), at, {44, 44}, "Pieces/Sea/00", {0.9f, 0.85f, 0.7f, 1});
        piece->raycastTarget = false;
        piece->gameObject()->AddComponent<TSeaPa>()->Pa_Sprint_ary = sea_faces;
    }
    for (int s = 0; s < kSeats; ++s) {
        // The node holds the TPutPa, and its picture is a child under the name that class defines.
        GameObject* put = UiKit::Node(root, Numbered("PutPa", s), kPutPa_Place[s], {64, 64});
        UiKit::Picture(*put, TPutPa::Pa_Image_Name, {0, 0}, {64, 64}, "Pieces/Sea/00", {0.9f, 0.85f, 0.7f, 1})
            ->raycastTarget = false;
        put->AddComponent<TPutPa>()->Pa_Sprint_ary = sea_faces;
    }
    // Starts at 1, because seat 0's hand is not part of this template; Build_Player0_Hand makes
    // it.
    for (int s = 1; s < kSeats; ++s) {
        GameObject* container = UiKit::Node(root, std::string(Names::HandPa_Player) + std::to_string(s));
        UiKit::Stretch(*container);
        Build_Seat(*container, s);
    }
    // Content was created before the pieces; as the last sibling it draws over them.
    content->SetAsLastSibling();
    // Added last, because Awake looks up the children made above by name.
    root.AddComponent<TDesk_Plane>();
}

GameObject* TDesk_Plane::Build_Player0_Hand(GameObject& canvas) {
    GameObject* container = UiKit::Node(canvas, std::string(Names::HandPa_Player) + "0");
    UiKit::Stretch(*container);
    Build_Seat(*container, 0);
    return container;
}

void TDesk_Plane::Awake() {
    // The base registers this object as the window's instance, so an override must keep this call.
    TWindow::Awake();
    FSelf_RectTransform = gameObject()->rectTransform();
    FContent = Child(Names::Content)->rectTransform();
    for (int i = 0; i < kWall; ++i)
        FBankPa_ary[i] = Child_Component<TBankPa>(Numbered("BankPa", i));
    for (int i = 0; i < kSea; ++i)
        FSeaPa_ary[i] = Child_Component<TSeaPa>(Numbered("SeaPa", i));
    for (int s = 0; s < kSeats; ++s)
        FPutPa_ary[s] = Child_Component<TPutPa>(Numbered("PutPa", s));
    const std::string seat0 = std::string(Names::HandPa_Player) + "0";
    GameObject* parent = gameObject()->parent();
    // Seat 0's hand is a sibling of the desk, so it is searched for under the parent. Without a
    // parent or without that hand, Awake stops with an error naming what was looked for.
    GameObject* own = parent ? parent->FindChild(seat0) : nullptr;
    if (!own)
        throw engine::MissingObjectError((parent ? parent->name() : std::string("(none)")) + " Child " +
                                         seat0 + " is null !!!");
    Look_Up_Seat(0, own);
    for (int s = 1; s < kSeats; ++s)
        Look_Up_Seat(s, Child(std::string(Names::HandPa_Player) + std::to_string(s)));
    // Must follow the lookups, since it goes through all the stored pointers without checking
    // them. The table starts out empty.
    Hide_All();
}

void TDesk_Plane::Look_Up_Seat(int seat, GameObject* container) {
    // Fills the seat's three rows from one container; the container differs between seat 0 and the
    // others, but the names inside it do not.
    for (int k = 0; k < kHand; ++k)
        FHandPa_ary[seat][k] = THelper::GetChild_Component<THandPa>(container, Numbered("Pa", k), true);
    for (int k = 0; k < kMeld; ++k) {
        FPaSet0_ary[seat][k] = THelper::GetChild_Component<THandPa>(container, Numbered("PaSet0", k), true);
        FPaSet1_ary[seat][k] = THelper::GetChild_Component<THandPa>(container, Numbered("PaSet1", k), true);
    }
}

void TDesk_Plane::Hide_All() {
    for (auto* p : FBankPa_ary)
        p->Hide();
    for (auto* p : FSeaPa_ary)
        p->Hide();
    for (auto* p : FPutPa_ary)
        p->Hide();
    for (int s = 0; s < kSeats; ++s) {
        for (auto* p : FHandPa_ary[s])
            p->Hide();
        for (auto* p : FPaSet0_ary[s])
            p->Hide();
        for (auto* p : FPaSet1_ary[s])
            p->Hide();
    }
}

void TDesk_Plane::Show() {
    const engine::Vec2 size = FSelf_RectTransform->size();
    // On a landscape desk the content shrinks by height over width: 1280 x 720 gives 0.5625. A
    // square or portrait desk, or one with no width yet, keeps scale 1.
    const float s = size.x > size.y && size.x > 0 ? size.y / size.x : 1;
    FContent->localScale = {s, s, s};
    gameObject()->SetActive(true);
    // Seat 0's hand lies outside this window's object, so activating the desk does not activate
    // it. Its container is reached through the parent of its first piece.
    if (GameObject* own = FHandPa_ary[0][0]->gameObject()->parent())
        own->SetActive(true);
}

void TDesk_Plane::Display_BankPa(int idx, int end) {
    for (int i = 0; i < kWall; ++i) {
        // Shows the pieces from idx up to but not including end: 13 and 20 show 13 to 19. When idx
        // is not below end, the whole wall is hidden.
        if (i < idx || i >= end)
            FBankPa_ary[i]->Hide();
        else
            FBankPa_ary[i]->Show();
    }
}

void TDesk_Plane::Display_SeaPa(const std::vector<int>& sea) {
    for (int i = 0; i < kSea; ++i) {
        // Entries of the list beyond kSea have no piece to show them and are ignored.
        if (static_cast<std::size_t>(i) < sea.size())
            FSeaPa_ary[i]->Show(sea[static_cast<std::size_t>(i)]);
        else
            FSeaPa_ary[i]->Hide();
    }
}

void TDesk_Plane::Display_PutPa(int seat, int pa) {
    for (int s = 0; s < kSeats; ++s) {
        // At most one seat's put piece is visible at a time; a seat outside the range, such as -1,
        // hides them all.
        if (s == seat)
            FPutPa_ary[s]->Show(pa);
        else
            FPutPa_ary[s]->Hide();
    }
}

void TDesk_Plane::Display_HandPa(int seat, int slot, int pa, bool can_select) {
    // A seat or slot outside the table is ignored, which protects the array access below.
    if (seat < 0 || seat >= kSeats || slot < 0 || slot >= kHand)
        return;
    THandPa* view = FHandPa_ary[seat][slot];
    // Zero means an empty slot. A negative pa shows code 0 and can't be selected. A positive one
    // shows its face and passes its slot number only when it may be selected, otherwise -1.
    if (pa == 0)
        view->Hide();
    else if (pa < 0)
        view->Show(0, -1);
    else
        view->Show(pa, can_select ? slot : -1);
}

void TDesk_Plane::Display_PaSet(std::array<THandPa*, kMeld>& views, int type, int pa0, int pa1, int pa2,
                                int pa3) {
    // Types 1 and 2 show three pieces and type 3 four. Type 4 shows three of code 0 and takes only
    // pa3, with a negative one also becoming 0: a pa3 of 9 gives 0, 0, 0, 9. Other types clear the
    // meld.
    switch (type) {
    case 1:
    case 2:
        views[0]->Show(pa0, -1);
        views[1]->Show(pa1, -1);
        views[2]->Show(pa2, -1);
        views[3]->Hide();
        break;
    case 3:
        views[0]->Show(pa0, -1);
        views[1]->Show(pa1, -1);
        views[2]->Show(pa2, -1);
        views[3]->Show(pa3, -1);
        break;
    case 4:
        for (int k = 0; k < 3; ++k)
            views[k]->Show(0, -1);
        views[3]->Show(pa3 < 0 ? 0 : pa3, -1);
        break;
    default:
        for (auto* v : views)
            v->Hide();
        break;
    }
}

void TDesk_Plane::Display_PaSet0(int seat, int type, int pa0, int pa1, int pa2, int pa3) {
    // The seat is an index into the array, so one outside the range does nothing.
    if (seat >= 0 && seat < kSeats)
        Display_PaSet(FPaSet0_ary[seat], type, pa0, pa1, pa2, pa3);
}

void TDesk_Plane::Display_PaSet1(int seat, int type, int pa0, int pa1, int pa2, int pa3) {
    if (seat >= 0 && seat < kSeats)
        Display_PaSet(FPaSet1_ary[seat], type, pa0, pa1, pa2, pa3);
}

void TDesk_Plane::Set_Player0_HandPa_Interactable() {
    for (THandPa* p : FHandPa_ary[0])
        if (p->FSelf_Button)
            p->FSelf_Button->interactable = false;
}
