#pragma once

#include "lobby/TTitle_Cmds.h"

namespace test_support {

// The lobby's figures as the title service sends them after a sign-in: the
// player's chips, a score, no rank yet, and the three areas with their
// players and base bets.
inline TRet_Title_Data Title_Sample(int chip) {
    TRet_Title_Data data;
    data.Chip = chip;
    data.Score = 1250;
    data.Rank = 0;
    data.NewPlayer_Guest_CC = 12;
    data.NewPlayer_Base_Bet = 100;
    data.ProPlayer_Guest_CC = 5;
    data.ProPlayer_Base_Bet = 1500;
    data.RichPlayer_Guest_CC = 2;
    data.RichPlayer_Base_Bet = 10000;
    return data;
}

} // namespace test_support
