#include "server/Store.h"
#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace server {
namespace {

class StoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string File() const { return dir.Path() + "/tessaro.db"; }
};

TEST_F(StoreTest, SignInFindsTheSameUserByKindAndKeyAndGivesNewUsersTheStartingProfile) {
    Store store(File());
    bool created = false;
    auto a = store.SignIn("guest", "device-1", 10000, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(a.chip, 10000);
    EXPECT_EQ(a.sex, 1);
    EXPECT_EQ(a.image_no, 0);
    EXPECT_EQ(a.nickname, "");
    auto again = store.SignIn("guest", "device-1", 10000, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.uid, a.uid);
    // The same text under another sign-in kind is another user.
    auto other = store.SignIn("GooglePlay", "device-1", 10000, &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.uid, a.uid);
}

TEST_F(StoreTest, ChipsAndPictureSurviveReopeningTheFile) {
    int uid = 0;
    {
        Store store(File());
        uid = store.SignIn("guest", "d", 10000).uid;
        ASSERT_EQ(store.AddChips(uid, -2500, "test"), 7500);
        store.SetProfile(uid, "阿明", 0, -2, "https://h/photo/0a0b0c0d.jpg");
    }
    Store store(File());
    auto user = store.User(uid);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->chip, 7500);
    EXPECT_EQ(user->nickname, "阿明");
    EXPECT_EQ(user->sex, 0);
    EXPECT_EQ(user->image_no, -2);
    EXPECT_EQ(user->image_url, "https://h/photo/0a0b0c0d.jpg");
}

TEST_F(StoreTest, AChipChangeThatWouldGoBelowZeroChangesNothing) {
    Store store(File());
    int uid = store.SignIn("guest", "d", 100).uid;
    EXPECT_FALSE(store.AddChips(uid, -101, "loss"));
    EXPECT_EQ(store.User(uid)->chip, 100);
    EXPECT_FALSE(store.AddChips(uid + 99, 5, "nobody"));
    EXPECT_EQ(store.AddChips(uid, -100, "loss"), 0);
}

TEST_F(StoreTest, FreeChipsStopAtTheDailyLimitAndStartAgainTheNextDay) {
    Store store(File());
    int uid = store.SignIn("guest", "d", 10000).uid;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(store.ClaimFreeChips(uid, "2026-12-22", 5, 2000), 10000 + 2000 * i);
    EXPECT_FALSE(store.ClaimFreeChips(uid, "2026-12-22", 5, 2000));
    EXPECT_EQ(store.User(uid)->chip, 20000);
    EXPECT_EQ(store.ClaimFreeChips(uid, "2026-12-23", 5, 2000), 22000);
}

TEST_F(StoreTest, TheLeaderboardAddsUpWinningsAndOrdersTiesByTheEarlierChange) {
    Store store(File());
    int a = store.SignIn("guest", "a", 0).uid;
    int b = store.SignIn("guest", "b", 0).uid;
    int c = store.SignIn("guest", "c", 0).uid;
    store.AddScore(a, 500, 100);
    store.AddScore(b, 600, 200);
    store.AddScore(c, 500, 50); // same score as a, reached earlier
    store.AddScore(b, 300, 300);
    EXPECT_EQ(store.LeaderCount(), 3);
    std::vector<int> order;
    for (int place = 0; place < 3; ++place)
        order.push_back(store.LeaderAt(place)->user.uid);
    EXPECT_EQ(order, (std::vector<int>{b, c, a}));
    EXPECT_EQ(store.LeaderAt(0)->score, 900);
    EXPECT_EQ(store.LeaderAt(0)->updated, 300);
    EXPECT_FALSE(store.LeaderAt(3));
    EXPECT_FALSE(store.LeaderAt(-1));
    for (int place = 0; place < 3; ++place)
        EXPECT_EQ(store.LeaderOf(order[place])->place, place);

    // Joining puts a newcomer at 0, whatever it reports, and leaves a ranked score alone.
    int d = store.SignIn("guest", "d", 0).uid;
    EXPECT_FALSE(store.LeaderOf(d));
    EXPECT_TRUE(store.JoinLeaderboard(d, 1000000, 400));
    EXPECT_EQ(store.LeaderOf(d)->score, 0);
    EXPECT_EQ(store.LeaderOf(d)->place, 3);
    EXPECT_FALSE(store.JoinLeaderboard(b, 5, 500));
    EXPECT_EQ(store.LeaderOf(b)->score, 900);
}

// The places the store gives follow the board's order through every kind of
// change, and again after the file is reopened; the order is checked
// against the table itself.
TEST_F(StoreTest, LeaderboardPlacesFollowEveryChangeAndSurviveReopening) {
    std::vector<int> uids;
    auto expect_board_order = [&](Store& store, const char* when) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT uid, score FROM leaderboard ORDER BY score DESC, updated, uid", -1,
                           &st, nullptr);
        int place = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int uid = sqlite3_column_int(st, 0);
            auto at = store.LeaderAt(place);
            auto of = store.LeaderOf(uid);
            ASSERT_TRUE(at && of) << when << ", place " << place;
            EXPECT_EQ(at->user.uid, uid) << when << ", place " << place;
            EXPECT_EQ(at->score, sqlite3_column_int64(st, 1)) << when;
            EXPECT_EQ(of->place, place) << when;
            EXPECT_EQ(store.StandingOf(uid)->place, place) << when;
            ++place;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_EQ(store.LeaderCount(), place) << when;
        EXPECT_FALSE(store.LeaderAt(place)) << when;
    };
    {
        Store store(File());
        for (int i = 0; i < 40; ++i)
            uids.push_back(store.SignIn("guest", "u" + std::to_string(i), 100000).uid);
        std::uint32_t seed = 12345;
        auto next = [&](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int step = 0; step < 400; ++step) {
            int uid = uids[next(40)];
            std::int64_t at = 1000 + next(50); // many equal times and scores
            switch (next(3)) {
            case 0:
                store.AddScore(uid, 100 * next(4), at);
                break;
            case 1:
                store.JoinLeaderboard(uid, 7, at);
                break;
            default:
                store.SettleRound({{uid, 300}, {uids[next(40)], -300}}, "round", at);
                break;
            }
        }
        EXPECT_FALSE(store.StandingOf(uids[0] + 1000));
        expect_board_order(store, "after the changes");
    }
    Store reopened(File());
    expect_board_order(reopened, "after reopening");
}

// The made-up players of --seed-users: the same seed makes the same players,
// their chips fall on both sides of every area's rule, they are on the
// leaderboard in score order, and seeding again adds nobody twice.
TEST_F(StoreTest, SeededPlayersAreRepeatableVariedAndOnTheLeaderboardOnce) {
    const auto users = MakeSeedUsers(500, 42);
    const auto again = MakeSeedUsers(500, 42);
    const auto other = MakeSeedUsers(500, 43);
    ASSERT_EQ(users.size(), 500u);
    bool same = true, differs = false;
    for (std::size_t i = 0; i < users.size(); ++i) {
        same = same && users[i].chip == again[i].chip && users[i].score == again[i].score &&
               users[i].nickname == again[i].nickname;
        differs = differs || users[i].chip != other[i].chip;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
    for (int rule : {101, 10000, 100000}) {
        EXPECT_TRUE(std::any_of(users.begin(), users.end(), [&](const SeedUser& u) { return u.chip < rule; }))
            << rule;
        EXPECT_TRUE(std::any_of(users.begin(), users.end(), [&](const SeedUser& u) {
            return u.chip >= rule;
        })) << rule;
    }

    Store store(File());
    const int guest = store.SignIn("guest", "d", 10000).uid;
    EXPECT_EQ(store.AddSeedUsers(users, 1700000000), 500);
    EXPECT_EQ(store.AddSeedUsers(users, 1700000000), 0);
    EXPECT_EQ(store.LeaderCount(), 500);
    auto best = *std::max_element(users.begin(), users.end(),
                                  [](const SeedUser& a, const SeedUser& b) { return a.score < b.score; });
    auto top = store.LeaderAt(0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->score, best.score);
    EXPECT_EQ(top->user.nickname, best.nickname);
    EXPECT_EQ(top->user.chip, best.chip);
    auto last = store.LeaderAt(499);
    ASSERT_TRUE(last);
    EXPECT_LE(last->score, top->score);
    EXPECT_EQ(store.User(guest)->chip, 10000);
}

TEST_F(StoreTest, MarqueeLinesAfterAnIdComeInIdOrder) {
    Store store(File());
    int first = store.AddMarquee("one");
    int second = store.AddMarquee("two");
    store.AddMarquee("three");
    auto lines = store.MarqueesAfter(first);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, second);
    EXPECT_EQ(lines[1].text, "three");
    EXPECT_EQ(store.MarqueesAfter(0).size(), 3u);
}

TEST_F(StoreTest, TextIsBoundNotSpliced) {
    Store store(File());
    std::string nasty = "x'); DROP TABLE users; --";
    int uid = store.SignIn("guest", nasty, 10).uid;
    store.SetProfile(uid, nasty, 1, 0, "");
    EXPECT_EQ(store.User(uid)->nickname, nasty);
    EXPECT_EQ(store.SignIn("guest", nasty, 10).uid, uid);
    store.AddUpload(UploadKind::Photo, nasty, uid, "photo/x.jpg");
    EXPECT_EQ(store.Upload(UploadKind::Photo, nasty), "photo/x.jpg");
    EXPECT_FALSE(store.Upload(UploadKind::Voice, nasty));
}

// Commits leave copying the write-ahead log back to a thread of the store's
// own. It must still happen: the log is then reused from its start instead
// of growing with every commit, and every commit is in the file afterwards.
TEST_F(StoreTest, TheWriteAheadLogIsCopiedBackAwayFromTheCommits) {
    const std::filesystem::path log = File() + "-wal";
    const std::string text(3000, 'm');
    constexpr int kLines = 1500;
    {
        Store store(File());
        auto write = [&] {
            for (int i = 0; i < kLines; ++i) {
                store.AddMarquee(text + std::to_string(i));
            }
        };
        auto checkpoints = [&](int n) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (store.CheckpointsCompleted() < n && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return store.CheckpointsCompleted() >= n;
        };
        // A batch logs about 6,000 pages, commits back to back; the log is
        // copied back and started again from its beginning as it goes: a
        // commit waits for a whole copy once the log is 4,000 pages behind.
        // However many batches are written, it stays within that (without
        // reuse four batches would log 24,000 pages).
        constexpr std::uintmax_t kBound = 4100 * (4096 + 24);
        for (int batch = 1; batch <= 4; ++batch) {
            write();
            ASSERT_TRUE(checkpoints(batch)) << "batch " << batch;
            EXPECT_LT(std::filesystem::file_size(log), kBound) << "batch " << batch;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(log));
    Store again(File());
    EXPECT_EQ(again.MarqueeCount(), 4 * kLines);
}

} // namespace
} // namespace server
