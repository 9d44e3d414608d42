#pragma once

#include "table/TTessaro_Cmds.h"

#include <string>
#include <vector>

namespace server::test {

// What every table message must hold, as one recipient sees the table. The
// table players of the tests check each message they get against these.
struct TableInvariants {
    static constexpr int kPieces = 56; // in the wall, the sea, the hands and the melds together

    // Four seats; the wall positions in order; 56 pieces in the wall, the
    // sea, the hands and the melds; every hand of its size; the own hand and
    // the melds face up, the other hands face down (a concealed four shows
    // only its fourth piece) until round over (`shown`); no code more than
    // four times; both scoring arrays of their sizes for every seat. `own` is
    // the recipient's player number, -1 for an onlooker.
    static std::vector<std::string> Faults(const std::vector<TCmd_Player>& players, int chess_idx,
                                           int chess_end, const TArray<int>& sea, int own, bool shown);

    // The codes of an array; none when it is absent.
    static const std::vector<int>& Codes(const TArray<int>& codes);

    // At round over: each seat's chips moved by its score since the round
    // began (when that is known), the scores add up to zero, only winners
    // score items and win, only payers pay, and no chips move in a drawn round.
    static std::vector<std::string> RoundOverFaults(const std::vector<TCmd_Player>& players,
                                                    const std::vector<int>& chips_at_start);
};

} // namespace server::test
