/*
 * Keeps the board twice: a sorted vector for the places and a map by user id for the entries. Set
 * and Clear change both together. PlaceOf takes the user's entry from the map and finds its index
 * by binary search in the order Before gives.
 */
#include "server/Ranking.h"

#include <algorithm>
#include <tuple>

namespace server {

namespace {

bool Before(const Ranking::Entry& a, const Ranking::Entry& b) {
    return std::tuple(-a.score, a.updated, a.uid) < std::tuple(-b.score, b.updated, b.uid);
}

} // namespace

std::vector<Ranking::Entry>::const_iterator Ranking::Find(const Entry& entry) const {
    return std::lower_bound(FOrder.begin(), FOrder.end(), entry, Before);
}

void Ranking::Set(const Entry& entry) {
    // The old entry is looked up by its old score and time, the key it was sorted under, and must
    // leave before the new one goes in, or the user would stand on the board twice.
    if (auto it = FByUid.find(entry.uid); it != FByUid.end())
        FOrder.erase(Find(it->second));
    FOrder.insert(Find(entry), entry);
    FByUid[entry.uid] = entry;
}

void Ranking::Clear() {
    FOrder.clear();
    FByUid.clear();
}

std::optional<Ranking::Entry> Ranking::At(int place) const {
    if (place < 0 || place >= Size())
        return std::nullopt;
    return FOrder[static_cast<std::size_t>(place)];
}

std::optional<Ranking::Entry> Ranking::Of(int uid) const {
    auto it = FByUid.find(uid);
    if (it == FByUid.end())
        return std::nullopt;
    return it->second;
}

std::optional<int> Ranking::PlaceOf(int uid) const {
    auto entry = Of(uid);
    if (!entry)
        return std::nullopt;
    return static_cast<int>(Find(*entry) - FOrder.begin());
}

} // namespace server
