/*
 * Builds one fixed table message, with a player record nested per seat. Constants fill part of it
 * and a small generator the rest; its seed is local and starts at the same value, so repeated
 * calls give equal content. The values depend on the order of the draws, so adding, removing or
 * moving a next() call changes those after it.
 */
#pragma once

#include "net/TBase_Cmd.h"

#include <string>
#include <vector>

namespace test_support {

// A table-state message shaped like the table service's: four seats each
// with an 8-code hand, two 4-code melds, a 20-entry scoring array, flags and
// a nickname, and a 28-entry discard pile. The frame benchmark's
// representative frame.
struct TCmd_Sample_Player {
    int Id = 0;
    int Score = 0;
    int Chip = 0;
    bool HandPa = false;
    TArray<int> HandPa_ary;
    int PaSet0_Type = 0;
    TArray<int> PaSet0_ary;
    int PaSet1_Type = 0;
    TArray<int> PaSet1_ary;
    bool TenPa = false;
    TArray<int> HuTai_ary;
    TArray<int> HuTai_Banker_ary;
    int AvatarNo = 0;
    bool Winner = false;
    bool Loster = false;
    bool AI = false;
    TString NickName;
    TESSARO_RECORD(TCmd_Sample_Player, Id, Score, Chip, HandPa, HandPa_ary, PaSet0_Type, PaSet0_ary,
                   PaSet1_Type, PaSet1_ary, TenPa, HuTai_ary, HuTai_Banker_ary, AvatarNo, Winner, Loster, AI,
                   NickName)
};

struct TEvent_Sample_Table : TBase_Cmd {
    TArray<TCmd_Sample_Player> Player_ary;
    int Round = 0;
    int Banker_CC = 0;
    int Chess_Idx = 0;
    int Chess_End = 0;
    int PlayerNo = 0;
    TArray<int> SeaPa_ary;
    int PutPa = 0;
    bool TenPa = false;
    TEvent_Sample_Table() : TBase_Cmd("TTessaro_Service", "TEvent_Sample_Table") {}
    TESSARO_RECORD(TEvent_Sample_Table, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo,
                   SeaPa_ary, PutPa, TenPa)
};

inline TEvent_Sample_Table Make_Table_Sample() {
    static const char* names[] = {"小明", "阿花", "Computer 3", "老王"};
    TEvent_Sample_Table t;
    t.Player_ary.emplace();
    unsigned seed = 12345;
    auto next = [&seed](int mod) {
        // Unsigned arithmetic wraps by definition, and the high bits are used because the low bits
        // of such a generator repeat quickly. The first step gives 3554416254, whose upper 16 bits
        // are 54236, so next(2) returns 0 and seat 0 gets a Score of -400.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(mod));
    };
    for (int i = 0; i < 4; ++i) {
        TCmd_Sample_Player p;
        p.Id = 100230 + i * 17;
        p.Score = next(2) ? 1200 : -400;
        p.Chip = 150000 + next(100000);
        p.HandPa = i == 1;
        p.HandPa_ary.emplace();
        // Only seat 0 holds real codes, from 1 to 14; the other three hands are eight times -1.
        for (int k = 0; k < 8; ++k)
            p.HandPa_ary->push_back(i == 0 ? 1 + next(14) : -1);
        p.PaSet0_Type = 2;
        // Braced lists are evaluated left to right, which keeps the order of these draws fixed.
        p.PaSet0_ary = std::vector<int>{1 + next(14), 1 + next(14), 1 + next(14), 0};
        p.PaSet1_Type = 3;
        p.PaSet1_ary = std::vector<int>{1 + next(14), 1 + next(14), 1 + next(14), 1 + next(14)};
        p.TenPa = i == 2;
        p.HuTai_ary.emplace();
        // About one entry in four gets a second draw, which may itself be 0, so the array is
        // mostly zeros.
        for (int k = 0; k < 20; ++k)
            p.HuTai_ary->push_back(next(4) == 0 ? next(6) : 0);
        p.HuTai_Banker_ary = std::vector<int>{next(3), next(3)};
        p.AvatarNo = i + 1;
        p.Winner = i == 1;
        p.Loster = i == 3;
        p.AI = i == 2;
        p.NickName = names[i];
        t.Player_ary->push_back(std::move(p));
    }
    t.Round = 5;
    t.Banker_CC = 1;
    t.Chess_Idx = 37;
    t.Chess_End = 52;
    t.PlayerNo = 2;
    t.SeaPa_ary.emplace();
    for (int k = 0; k < 28; ++k)
        t.SeaPa_ary->push_back(1 + next(14));
    t.PutPa = 9;
    t.TenPa = false;
    return t;
}

} // namespace test_support
