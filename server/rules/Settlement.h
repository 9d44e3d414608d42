#pragma once

#include "server/rules/Piece.h"
#include "server/rules/Scorer.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace server::rules {

// One winner of a round: `from` is the discarder, or -1 for a self-drawn win.
struct Win {
    int seat = 0;
    int from = -1;
    TaiArray tai{};
    bool selfDrawn() const { return from < 0; }
};

struct Payment {
    int from = 0;
    int to = 0;
    std::int64_t amount = 0;
};

// Who pays whom at the end of a round. A payer pays each winner
// Base_Bet × (1 + 台), where the 台 are the winner's items plus the banker
// figures when the banker is that winner or that payer.
struct Settlement {
    std::array<std::int64_t, kSeats> score{};
    std::array<bool, kSeats> winner{};
    std::array<bool, kSeats> payer{};
    std::array<TaiArray, kSeats> tai{};
    // `HuTai_Banker_ary`: [0] 1 台 for the banker, [1] 2N 台 for N consecutive rounds.
    std::array<std::array<int, 2>, kSeats> bankerTai{};
    std::vector<Payment> payments;

    static Settlement of(std::span<const Win> wins, int banker, int consecutive, std::int64_t baseBet);
};

// The banker of a game of four rounds: `Round` % 4 is the banker and
// `consecutive` (`Banker_CC`) counts the rounds it kept the seat.
struct BankerState {
    int round = 0;
    int consecutive = 0;

    int banker() const { return round % kSeats; }
    // The banker stays after its own win or a drawn round; otherwise the seat passes on.
    BankerState next(bool bankerWon, bool drawnRound) const;
    bool gameOver() const { return round >= kSeats; }
};

} // namespace server::rules
