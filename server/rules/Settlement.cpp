/*
 * Works out the payments of a round and who is banker in the next one.
 */
#include "server/rules/Settlement.h"

namespace server::rules {

Settlement Settlement::of(std::span<const Win> wins, int banker, int consecutive, std::int64_t baseBet) {
    Settlement s;
    const std::array<int, 2> bankerFigures = {1, 2 * consecutive};
    for (const Win& w : wins) {
        s.winner[w.seat] = true;
        s.tai[w.seat] = w.tai;
        std::vector<int> payers;
        if (w.selfDrawn()) {
            for (int p = 0; p < kSeats; ++p) {
                if (p != w.seat) {
                    payers.push_back(p);
                }
            }
        } else {
            payers.push_back(w.from);
        }
        // Example: with a base bet of 100, items worth 3 台 and the banker involved after one kept
        // round, tai is 3 + 1 + 2 = 6 and the payment 100 × 7 = 700.
        for (int p : payers) {
            s.payer[p] = true;
            std::int64_t tai = totalTai(w.tai);
            if (p == banker || w.seat == banker) {
                tai += bankerFigures[0] + bankerFigures[1];
            }
            const std::int64_t amount = baseBet * (1 + tai);
            s.payments.push_back({p, w.seat, amount});
            s.score[w.seat] += amount;
            s.score[p] -= amount;
        }
    }
    // The figures stay zero when the banker neither won nor paid, since they then entered no
    // payment.
    if (s.winner[banker] || s.payer[banker]) {
        s.bankerTai[banker] = bankerFigures;
    }
    return s;
}

BankerState BankerState::next(bool bankerWon, bool drawnRound) const {
    if (bankerWon || drawnRound) {
        return {round, consecutive + 1};
    }
    return {round + 1, 0};
}

} // namespace server::rules
