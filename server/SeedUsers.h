#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// A made-up player for tests and benchmarks: the leaderboard and the room
// lists have real data without anybody playing first.
struct SeedUser {
    std::string key; // the sign-in key of kind "seed"
    std::string nickname;
    int sex = 1;
    int image_no = 0;
    int chip = 0;
    std::int64_t score = 0; // leaderboard score
    std::int64_t age = 0;   // seconds since the score last changed
};

// N players with chips from ten to millions, spread over the three
// areas' rules; the same seed makes the same players.
std::vector<SeedUser> MakeSeedUsers(int count, std::uint64_t seed);

} // namespace server
