#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace server {

// The leaderboard's order kept in memory, so that a place is found without
// counting the rows above it: best score first, the earlier change first
// among equal scores, then the smaller user id. The store keeps it equal to
// its leaderboard table. Not thread-safe; the store's lock covers it.
class Ranking {
public:
    struct Entry {
        int uid = 0;
        std::int64_t score = 0;
        std::int64_t updated = 0; // Unix seconds of the last change
    };

    // Adds the user or moves it to its new score and time.
    void Set(const Entry& entry);
    void Clear();
    int Size() const { return static_cast<int>(FOrder.size()); }
    // The entry at a 0-based place, nullopt outside 0..Size()-1.
    std::optional<Entry> At(int place) const;
    // The user's entry, nullopt when it is not on the board.
    std::optional<Entry> Of(int uid) const;
    // The user's 0-based place, nullopt when it is not on the board.
    std::optional<int> PlaceOf(int uid) const;

private:
    std::vector<Entry>::const_iterator Find(const Entry& entry) const;

    std::vector<Entry> FOrder; // in board order
    std::unordered_map<int, Entry> FByUid;
};

} // namespace server
