#pragma once

#include "shell/TWindow.h"

#include <array>
#include <vector>

class TBankPa;
class THandPa;
class TPutPa;
class TSeaPa;

// The table: the 56-piece wall, the 28-piece sea, the piece just discarded in
// front of each player, and every seat's hand (8 slots) and two melds (4
// pieces each). Seat 0, the local player, keeps its hand in a container
// beside the desk ("HandPa_Player0" under the desk's parent), placed and
// sized apart from the desk; seats 1 to 3 keep theirs on the desk.
class TDesk_Plane : public TWindow<TDesk_Plane> {
public:
    static constexpr const char* kLookup_Name = "TDesk_Plane";
    static constexpr const char* kTemplate = "Windows/TDesk_Plane";
    static constexpr const char* kClass_Name = "TDesk_Plane";
    static constexpr int kSeats = 4;
    static constexpr int kWall = 56;
    static constexpr int kSea = 28;
    static constexpr int kHand = 8;
    static constexpr int kMeld = 4;

    struct Names : TWindow_Base::Names {
        static constexpr const char* Content = "Content";
        static constexpr const char* Tray_Image = "Tray_Image";
        // Followed by the seat: "HandPa_Player0" .. "HandPa_Player3".
        static constexpr const char* HandPa_Player = "HandPa_Player";
    };
    // "BankPa (3)", "Pa (7)", ...
    static std::string Numbered(const char* name, int n);

    static void Build_Template(engine::GameObject& root);
    // The local player's hand container, under the desk's parent.
    static engine::GameObject* Build_Player0_Hand(engine::GameObject& canvas);

    engine::RectTransform* FSelf_RectTransform = nullptr;
    engine::RectTransform* FContent = nullptr;
    std::array<TBankPa*, kWall> FBankPa_ary{};
    std::array<TSeaPa*, kSea> FSeaPa_ary{};
    std::array<TPutPa*, kSeats> FPutPa_ary{};
    std::array<std::array<THandPa*, kHand>, kSeats> FHandPa_ary{};
    std::array<std::array<THandPa*, kMeld>, kSeats> FPaSet0_ary{};
    std::array<std::array<THandPa*, kMeld>, kSeats> FPaSet1_ary{};

    void Show();
    engine::RectTransform* Content() const { return FContent; }
    // Wall piece i shows while i is at or beyond `idx` and before `end`.
    void Display_BankPa(int idx, int end = kWall);
    void Display_SeaPa(const std::vector<int>& sea);
    void Display_PutPa(int seat, int pa);
    void Display_HandPa(int seat, int slot, int pa, bool can_select);
    void Display_PaSet0(int seat, int type, int pa0, int pa1, int pa2, int pa3);
    void Display_PaSet1(int seat, int type, int pa0, int pa1, int pa2, int pa3);
    void Set_Player0_HandPa_Interactable();
    void Hide_All();

protected:
    void Awake() override;

private:
    static void Display_PaSet(std::array<THandPa*, kMeld>& views, int type, int pa0, int pa1, int pa2,
                              int pa3);
    void Look_Up_Seat(int seat, engine::GameObject* container);
};
