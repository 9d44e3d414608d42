#include "server/SeedUsers.h"

#include "server/rules/Random.h"

#include <cstdio>

namespace server {

std::vector<SeedUser> MakeSeedUsers(int count, std::uint64_t seed) {
    rules::Random random(seed);
    std::vector<SeedUser> users;
    users.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 1; i <= count; ++i) {
        SeedUser u;
        u.key = "seed-" + std::to_string(i);
        char name[16];
        std::snprintf(name, sizeof name, "玩家%05d", i % 100000);
        u.nickname = name;
        u.sex = static_cast<int>(random.below(2));
        u.image_no = static_cast<int>(random.below(6));
        // One to nine times a power of ten from 10 to 1,000,000, plus change:
        // each area has players above and below its rule.
        std::int64_t scale = 10;
        for (auto k = random.below(6); k > 0; --k)
            scale *= 10;
        u.chip = static_cast<int>(static_cast<std::int64_t>(1 + random.below(9)) * scale +
                                  static_cast<std::int64_t>(random.below(10)));
        u.score = static_cast<std::int64_t>(random.below(static_cast<std::uint64_t>(u.chip) * 2));
        u.age = static_cast<std::int64_t>(random.below(30 * 24 * 3600));
        users.push_back(std::move(u));
    }
    return users;
}

} // namespace server
