#pragma once

#include "server/Checkpointer.h"
#include "server/Ranking.h"
#include "server/SeedUsers.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

struct UserRecord {
    int uid = 0;
    std::string nickname;
    std::string email;
    int sex = 1;
    int image_no = 0;
    std::string image_url;
    std::string binding_picture_url; // the account picture behind picture -1
    int chip = 0;
    bool vip = false;
};

struct LeaderRow {
    int place = 0; // 0-based
    UserRecord user;
    std::int64_t score = 0;
    std::int64_t updated = 0; // Unix seconds
};

// A user's place on the leaderboard without the user's profile.
struct Standing {
    int place = 0; // 0-based
    std::int64_t score = 0;
};

struct MarqueeLine {
    int id = 0;
    std::string text;
};

enum class UploadKind { Voice, Photo };

// One user's share of a round at the table.
struct ChipChange {
    int uid = 0;
    int delta = 0;
};

// The server's persistent state in one SQLite file. Every method is one
// transaction and every query binds its values; the store may be called from
// the game thread and the upload threads, a mutex keeps them apart.
class Store {
public:
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Finds the user signed in by (kind, key) or makes one with the starting chips.
    UserRecord SignIn(const std::string& kind, const std::string& key, int start_chips,
                      bool* created = nullptr);
    // The user signed in by (kind, key), nullopt when there is none yet.
    std::optional<UserRecord> FindSignIn(const std::string& kind, const std::string& key);
    std::optional<UserRecord> User(int uid);
    void SetProfile(int uid, const std::string& nickname, int sex, int image_no,
                    const std::string& image_url);
    void SetBindingPicture(int uid, const std::string& url);
    // Points every uploaded profile photo at base + "/photo/...", so that a
    // server started on another host name or upload port still shows them.
    void RebasePhotoUrls(const std::string& base);

    // Adds delta (may be negative) and records the change; nullopt when the
    // user is unknown or the total would fall below zero.
    std::optional<int> AddChips(int uid, int delta, const std::string& reason);
    // Grants amount unless the user has claimed limit times on that day;
    // nullopt when refused. The day is the caller's calendar text.
    std::optional<int> ClaimFreeChips(int uid, const std::string& day, int limit, int amount);
    int FreeChipClaims(int uid, const std::string& day);

    // Moves the chips of one round in one transaction and adds what each
    // winner won to its leaderboard score. The totals after, in the order
    // given; nullopt, with nothing changed, when a user is unknown or would
    // fall below zero.
    std::optional<std::vector<int>> SettleRound(const std::vector<ChipChange>& changes,
                                                const std::string& reason, std::int64_t now);

    // The leaderboard score is the server's own figure: what a user won.
    void AddScore(int uid, std::int64_t delta, std::int64_t now);
    // Puts the user on the leaderboard (score unchanged, 0 for a newcomer);
    // the score the client reported is only kept in the history. True when
    // the user was not on the board before.
    bool JoinLeaderboard(int uid, std::int64_t reported, std::int64_t now);
    // Adds the players that are not there yet (sign-in kind "seed"), each on
    // the leaderboard with its score; how many were added.
    int AddSeedUsers(const std::vector<SeedUser>& users, std::int64_t now);
    int LeaderCount();
    std::optional<LeaderRow> LeaderAt(int place);
    std::optional<LeaderRow> LeaderOf(int uid);
    // The place and score alone; no query.
    std::optional<Standing> StandingOf(int uid);

    int AddMarquee(const std::string& text);
    std::vector<MarqueeLine> MarqueesAfter(int id);
    int MarqueeCount();

    void AddUpload(UploadKind kind, const std::string& key, int uid, const std::string& file);
    std::optional<std::string> Upload(UploadKind kind, const std::string& key);

    // Checkpoints of the write-ahead log that copied all of it (they run
    // off the committing threads); 0 for a file that keeps no such log.
    int CheckpointsCompleted();

private:
    class Statement;
    class Transaction;
    void Exec(const char* sql);
    static sqlite3* Open(const std::filesystem::path& file);
    void Migrate();
    std::string JournalMode();
    UserRecord ReadUser(Statement& st, int first);
    std::optional<int> AddChipsLocked(int uid, int delta, const std::string& reason);
    void LoadRanking();
    // Reads the user's leaderboard row into the ranking (after a change).
    void RefreshRanking(int uid);
    std::optional<LeaderRow> RowOf(const Ranking::Entry& entry, int place);

    // The log's size in pages at which a commit asks for a checkpoint
    // (SQLite's own default for the ones it would run in the commit).
    static constexpr int kCheckpointPages = 1000;
    // The size at which the commit copies the log itself.
    static constexpr int kBehindPages = 4 * kCheckpointPages;
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);

    sqlite3* FDb = nullptr;
    std::unique_ptr<Checkpointer> FCheckpointer;
    std::unordered_map<std::string, sqlite3_stmt*> FCache;
    std::recursive_mutex FMutex;
    // The leaderboard table's order, so places cost no counting query.
    Ranking FRanking;
};

} // namespace server
