/*
 * Keeps users, chips, leaderboard, marquee lines and upload records in one SQLite file, behind a
 * recursive mutex that lets public methods call each other. A write opens a Transaction, which
 * holds the mutex and rolls back unless Commit() is reached; a read takes the mutex alone. SQL
 * runs through Statement, which borrows a prepared statement from a shared cache. Leaderboard
 * places come from FRanking, a copy of the leaderboard table that is updated after a commit. In
 * WAL mode a second connection copies the log back into the file, prompted by a hook on the
 * commits.
 */
#include "server/Store.h"

#include <sqlite3.h>
#include <stdexcept>
#include <unordered_map>

namespace server {

namespace {

// ReadUser picks these by position, so the order here and the offsets there must change together.
// A query that uses them has to name the users table u.
constexpr const char* kUserColumns =
    "u.uid, u.nickname, u.email, u.sex, u.image_no, u.image_url, u.binding_picture_url, u.chip, u.vip";

// sqlite3_errmsg describes the latest call on the connection, so this must run before another call
// is made on it.
std::runtime_error SqlError(sqlite3* db, const std::string& what) {
    return std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// These words are stored in the uploads table as part of its key; with other words the existing
// rows would no longer be found.
const char* KindText(UploadKind kind) {
    return kind == UploadKind::Voice ? "voice" : "photo";
}

} // namespace

// A prepared statement from the store's cache, reset when done: the lobby
// asks the same few queries thousands of times a second.
class Store::Statement {
public:
    // The mutex must be held for the object's whole life. The SQL text is the cache key, so two
    // live Statements with the same text would share one cursor and one set of bindings. Values
    // belong in ?n parameters: written into the text, each new value would add an entry to the
    // cache, which is emptied only when the store is destroyed.
    Statement(sqlite3* db, std::unordered_map<std::string, sqlite3_stmt*>& cache, const std::string& sql)
        : FDb(db) {
        auto& slot = cache[sql];
        if (!slot && sqlite3_prepare_v2(db, sql.c_str(), -1, &slot, nullptr) != SQLITE_OK) {
            // The entry stays in the map as null, so the next use of this text tries to prepare it
            // again.
            slot = nullptr;
            throw SqlError(db, "prepare " + sql);
        }
        FSt = slot;
    }
    ~Statement() {
        // Without the reset a SELECT left halfway would keep its read open. A reset alone keeps
        // the bound values, so those are cleared separately.
        sqlite3_reset(FSt);
        sqlite3_clear_bindings(FSt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(FSt, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed, as
        // AddUpload does.
        sqlite3_bind_text(FSt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // true while there is a row
    bool Step() {
        int rc = sqlite3_step(FSt);
        if (rc == SQLITE_ROW)
            return true;
        // A broken constraint or a lock not gained in time ends up here. Inside a Transaction the
        // exception unwinds through its destructor and undoes the writes made so far.
        if (rc != SQLITE_DONE)
            throw SqlError(FDb, "step");
        return false;
    }
    std::int64_t Int(int col) { return sqlite3_column_int64(FSt, col); }
    std::string Text(int col) {
        // The text is fetched before its length, because the fetch may convert the value and
        // change the byte count. SQL NULL becomes an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FSt, col));
        return p ? std::string(p, sqlite3_column_bytes(FSt, col)) : std::string();
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FSt = nullptr;
};

// Transactions do not nest, as SQLite refuses a BEGIN inside another. A helper that runs within
// one therefore opens none of its own, as AddChipsLocked shows.
class Store::Transaction {
public:
    explicit Transaction(Store& store) : FStore(store), FLock(store.FMutex) {
        // IMMEDIATE takes SQLite's write lock at once, so what is read after this still holds when
        // the writes follow. If it throws, the destructor does not run, but the mutex is released
        // with its member.
        FStore.Exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!FDone)
            sqlite3_exec(FStore.FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        FStore.Exec("COMMIT");
        // Set only after COMMIT has worked; a failed one throws and leaves the destructor to roll
        // back. The rollback comes before the mutex is released, since members are destroyed after
        // the destructor's body.
        FDone = true;
    }

private:
    Store& FStore;
    std::lock_guard<std::recursive_mutex> FLock;
    bool FDone = false;
};

// Used for the store's own connection and for the checkpointer's. A failed open can still hand
// back a handle, which holds the message and must be closed, so the message is copied first.
sqlite3* Store::Open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string() + ": " + msg);
    }
    // Waits up to 5 seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The order matters: foreign_keys applies per connection and has no effect inside a transaction,
// and the tables must exist before the ranking is read from them. A database that cannot use WAL
// keeps its former journal mode and gets no checkpointer.
Store::Store(const std::filesystem::path& file) : FDb(Open(file)) {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    Migrate();
    LoadRanking();
    if (JournalMode() == "wal") {
        // The commit no longer copies the log back itself (a few ms of the
        // game thread every few seconds under load): it asks the checkpointer.
        FCheckpointer = std::make_unique<Checkpointer>(Open(file));
        // Setting a hook replaces SQLite's automatic checkpoint on this connection, so from here
        // on OnCommit is what keeps the log in check.
        sqlite3_wal_hook(FDb, &Store::OnCommit, this);
    }
}

// SQLite calls this on the committing thread after the commit, with the number of pages now in the
// log. The Transaction still holds the store's mutex, so a wait here holds up the store's other
// callers too.
int Store::OnCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages) {
    if (pages >= kBehindPages) {
        // Commits that follow each other without a pause leave the other
        // thread no moment in which the whole log is copied (only then does
        // the log start again from its beginning): this commit waits for a
        // whole copy, adding nothing to the log meanwhile (this is the one
        // connection that writes), so that the log stays bounded. (A copy of
        // its own here found the other thread's running, returned at once,
        // and the log grew with every commit.)
        static_cast<Store*>(self)->FCheckpointer->Copy_All(std::chrono::seconds(5));
    } else if (pages >= kCheckpointPages) {
        static_cast<Store*>(self)->FCheckpointer->Request();
    }
    // Another code would be reported as an error of the COMMIT, although the data is already
    // committed.
    return SQLITE_OK;
}

std::string Store::JournalMode() {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "PRAGMA journal_mode");
    return st.Step() ? st.Text(0) : std::string();
}

// Stays 0 without WAL, where there is no checkpointer.
int Store::CheckpointsCompleted() {
    return FCheckpointer ? FCheckpointer->Completed() : 0;
}

Store::~Store() {
    // The checkpointer's connection closes first; closing the last one
    // copies what is left of the log into the file.
    FCheckpointer.reset();
    // sqlite3_close refuses (and leaves the file open) while a prepared
    // statement is alive: the cached ones go first.
    for (auto& [sql, stmt] : FCache)
        sqlite3_finalize(stmt);
    sqlite3_close(FDb);
}

void Store::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(std::string(sql) + ": " + msg);
    }
}

void Store::Migrate() {
    std::lock_guard lock(FMutex);
    // Runs at each start and leaves existing tables as they are, so a column added here would not
    // reach a file that already has the table. AUTOINCREMENT keeps the uid of a deleted user from
    // being given out again. The leaderboard index has the order LoadRanking reads in.
    Exec(R"(
CREATE TABLE IF NOT EXISTS users (
    uid INTEGER PRIMARY KEY AUTOINCREMENT,
    login_kind TEXT NOT NULL,
    login_key TEXT NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    sex INTEGER NOT NULL DEFAULT 1,
    image_no INTEGER NOT NULL DEFAULT 0,
    image_url TEXT NOT NULL DEFAULT '',
    binding_picture_url TEXT NOT NULL DEFAULT '',
    chip INTEGER NOT NULL DEFAULT 0 CHECK (chip >= 0),
    vip INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL DEFAULT (strftime('%s','now')),
    UNIQUE (login_kind, login_key)
);
CREATE TABLE IF NOT EXISTS chips (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES users(uid),
    delta INTEGER NOT NULL,
    total INTEGER NOT NULL,
    reason TEXT NOT NULL,
    at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);
CREATE TABLE IF NOT EXISTS free_chips (
    uid INTEGER NOT NULL REFERENCES users(uid),
    day TEXT NOT NULL,
    claims INTEGER NOT NULL,
    PRIMARY KEY (uid, day)
);
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES users(uid),
    score INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS leaderboard (
    uid INTEGER PRIMARY KEY REFERENCES users(uid),
    score INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS leaderboard_order ON leaderboard (score DESC, updated, uid);
CREATE TABLE IF NOT EXISTS marquee (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    text TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS uploads (
    kind TEXT NOT NULL,
    key TEXT NOT NULL,
    uid INTEGER NOT NULL,
    file TEXT NOT NULL,
    at INTEGER NOT NULL DEFAULT (strftime('%s','now')),
    PRIMARY KEY (kind, key)
);
)");
}

// c is the column where kUserColumns starts in the query; the nine fields follow from there, up to
// vip at c + 8.
UserRecord Store::ReadUser(Statement& st, int c) {
    UserRecord u;
    u.uid = static_cast<int>(st.Int(c));
    u.nickname = st.Text(c + 1);
    u.email = st.Text(c + 2);
    u.sex = static_cast<int>(st.Int(c + 3));
    u.image_no = static_cast<int>(st.Int(c + 4));
    u.image_url = st.Text(c + 5);
    u.binding_picture_url = st.Text(c + 6);
    u.chip = static_cast<int>(st.Int(c + 7));
    u.vip = st.Int(c + 8) != 0;
    return u;
}

std::optional<UserRecord> Store::FindSignIn(const std::string& kind, const std::string& key) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache,
                 (std::string("SELECT ") + kUserColumns +
                  " FROM users u WHERE u.login_kind = ?1 AND u.login_key = ?2"));
    st.Bind(1, kind).Bind(2, key);
    if (st.Step())
        return ReadUser(st, 0);
    return std::nullopt;
}

// Look-up and insert share one transaction, so two sign-ins with the same key cannot both create a
// user. A new user's chips are also booked in the chips table: with 10000 to start, delta and
// total are both 10000. created may be null.
UserRecord Store::SignIn(const std::string& kind, const std::string& key, int start_chips, bool* created) {
    Transaction tx(*this);
    auto found = FindSignIn(kind, key);
    if (created)
        *created = !found;
    if (!found) {
        Statement(FDb, FCache, "INSERT INTO users (login_kind, login_key, chip) VALUES (?1, ?2, ?3)")
            .Bind(1, kind)
            .Bind(2, key)
            .Bind(3, start_chips)
            .Step();
        // Read before the next insert, which would replace it with the id of the chips row.
        auto uid = sqlite3_last_insert_rowid(FDb);
        Statement(FDb, FCache, "INSERT INTO chips (uid, delta, total, reason) VALUES (?1, ?2, ?2, 'start')")
            .Bind(1, uid)
            .Bind(2, start_chips)
            .Step();
        // Read back to pick up the columns the insert left to their defaults, such as sex 1.
        found = FindSignIn(kind, key);
    }
    tx.Commit();
    return *found;
}

std::optional<UserRecord> Store::User(int uid) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache,
                 (std::string("SELECT ") + kUserColumns + " FROM users u WHERE u.uid = ?1").c_str());
    st.Bind(1, uid);
    if (st.Step())
        return ReadUser(st, 0);
    return std::nullopt;
}

// An unknown uid matches no row and passes without an error; SetBindingPicture behaves the same
// way.
void Store::SetProfile(int uid, const std::string& nickname, int sex, int image_no,
                       const std::string& image_url) {
    Transaction tx(*this);
    Statement(FDb, FCache,
              "UPDATE users SET nickname = ?2, sex = ?3, image_no = ?4, image_url = ?5 WHERE uid = ?1")
        .Bind(1, uid)
        .Bind(2, nickname)
        .Bind(3, sex)
        .Bind(4, image_no)
        .Bind(5, image_url)
        .Step();
    tx.Commit();
}

void Store::SetBindingPicture(int uid, const std::string& url) {
    Transaction tx(*this);
    Statement(FDb, FCache, "UPDATE users SET binding_picture_url = ?2 WHERE uid = ?1")
        .Bind(1, uid)
        .Bind(2, url)
        .Step();
    tx.Commit();
}

// Swaps what stands before "/photo/" and keeps the rest: with base "new", "old/photo/7.jpg"
// becomes "new/photo/7.jpg". The base therefore ends without a slash. Rows with another image_no,
// or without that part in the URL, are left alone.
void Store::RebasePhotoUrls(const std::string& base) {
    Transaction tx(*this);
    Statement(FDb, FCache,
              "UPDATE users SET image_url = ?1 || substr(image_url, instr(image_url, '/photo/'))"
              " WHERE image_no = -2 AND instr(image_url, '/photo/') > 0")
        .Bind(1, base)
        .Step();
    tx.Commit();
}

// Needs an open Transaction around it, so that the balance and its entry in the chips table are
// stored together. Null means nothing was written: the user is unknown, or the new total falls
// outside 0..INT32_MAX. A balance of 500 with a delta of -600 is refused, not cut to 0.
std::optional<int> Store::AddChipsLocked(int uid, int delta, const std::string& reason) {
    Statement read(FDb, FCache, "SELECT chip FROM users WHERE uid = ?1");
    read.Bind(1, uid);
    if (!read.Step())
        return std::nullopt;
    // Summed in 64 bits, so 2000000000 + 200000000 gives 2200000000 and is caught by the check
    // below instead of overflowing.
    std::int64_t total = read.Int(0) + delta;
    if (total < 0 || total > INT32_MAX)
        return std::nullopt;
    Statement(FDb, FCache, "UPDATE users SET chip = ?2 WHERE uid = ?1").Bind(1, uid).Bind(2, total).Step();
    Statement(FDb, FCache, "INSERT INTO chips (uid, delta, total, reason) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, uid)
        .Bind(2, delta)
        .Bind(3, total)
        .Bind(4, reason)
        .Step();
    return static_cast<int>(total);
}

std::optional<int> Store::AddChips(int uid, int delta, const std::string& reason) {
    Transaction tx(*this);
    auto total = AddChipsLocked(uid, delta, reason);
    if (total)
        tx.Commit();
    return total;
}

// No row for that day counts as 0 claims. The day is compared as plain text, so callers must write
// it in one form.
int Store::FreeChipClaims(int uid, const std::string& day) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "SELECT claims FROM free_chips WHERE uid = ?1 AND day = ?2");
    st.Bind(1, uid).Bind(2, day);
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

// The count is checked inside the transaction, so two claims cannot both use the last grant. With
// a limit of 5, a player with 4 claims gets one more and the next call is refused. Null can also
// mean that the balance could not take the amount.
std::optional<int> Store::ClaimFreeChips(int uid, const std::string& day, int limit, int amount) {
    Transaction tx(*this);
    if (FreeChipClaims(uid, day) >= limit)
        return std::nullopt;
    auto total = AddChipsLocked(uid, amount, "free");
    if (!total)
        return std::nullopt;
    Statement(FDb, FCache,
              "INSERT INTO free_chips (uid, day, claims) VALUES (?1, ?2, 1) "
              "ON CONFLICT (uid, day) DO UPDATE SET claims = claims + 1")
        .Bind(1, uid)
        .Bind(2, day)
        .Step();
    tx.Commit();
    return total;
}

// All changes are stored or none: if a winner's +300 is booked and the loser has only 200 of the
// 300 to pay, the return without Commit() takes the 300 back. The totals follow the order of the
// changes, and a user listed twice gets two of them.
std::optional<std::vector<int>> Store::SettleRound(const std::vector<ChipChange>& changes,
                                                   const std::string& reason, std::int64_t now) {
    Transaction tx(*this);
    std::vector<int> totals;
    for (const auto& change : changes) {
        auto total = AddChipsLocked(change.uid, change.delta, reason);
        if (!total)
            return std::nullopt;
        totals.push_back(*total);
        // Only winnings count for the leaderboard; a loss lowers the chips but not the score.
        if (change.delta <= 0)
            continue;
        Statement(FDb, FCache,
                  "INSERT INTO leaderboard (uid, score, updated) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (uid) DO UPDATE SET score = leaderboard.score + excluded.score, "
                  "updated = excluded.updated")
            .Bind(1, change.uid)
            .Bind(2, change.delta)
            .Bind(3, now)
            .Step();
    }
    tx.Commit();
    // Done after the commit, so a rollback cannot leave the ranking ahead of the table. The mutex
    // is held until the return, so no reader sees the new chips with the old places.
    for (const auto& change : changes)
        if (change.delta > 0)
            RefreshRanking(change.uid);
    return totals;
}

// The first score creates the row. Later ones add to it and move its time to now, which puts the
// user behind earlier entries with an equal score.
void Store::AddScore(int uid, std::int64_t delta, std::int64_t now) {
    Transaction tx(*this);
    Statement(FDb, FCache,
              "INSERT INTO leaderboard (uid, score, updated) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (uid) DO UPDATE SET score = leaderboard.score + excluded.score, updated = "
              "excluded.updated")
        .Bind(1, uid)
        .Bind(2, delta)
        .Bind(3, now)
        .Step();
    tx.Commit();
    RefreshRanking(uid);
}

// The reported score is only recorded in the scores table. The leaderboard row starts at 0, and
// one that exists keeps its score and time. The result is true only for a user who was not on the
// board before.
bool Store::JoinLeaderboard(int uid, std::int64_t reported, std::int64_t now) {
    Transaction tx(*this);
    Statement(FDb, FCache, "INSERT INTO scores (uid, score, at) VALUES (?1, ?2, ?3)")
        .Bind(1, uid)
        .Bind(2, reported)
        .Bind(3, now)
        .Step();
    Statement(FDb, FCache,
              "INSERT INTO leaderboard (uid, score, updated) VALUES (?1, 0, ?2) ON CONFLICT DO NOTHING")
        .Bind(1, uid)
        .Bind(2, now)
        .Step();
    // Tells whether the insert just above added a row, so no other write may come between them.
    bool joined = sqlite3_changes(FDb) > 0;
    tx.Commit();
    if (joined)
        RefreshRanking(uid);
    return joined;
}

// Can be repeated with the same users: a key already stored is skipped, with its chips and score
// untouched, and is not counted in the result.
int Store::AddSeedUsers(const std::vector<SeedUser>& users, std::int64_t now) {
    int added = 0;
    {
        Transaction tx(*this);
        for (const auto& u : users) {
            Statement(FDb, FCache,
                      "INSERT INTO users (login_kind, login_key, nickname, sex, image_no, chip) "
                      "VALUES ('seed', ?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING")
                .Bind(1, u.key)
                .Bind(2, u.nickname)
                .Bind(3, u.sex)
                .Bind(4, u.image_no)
                .Bind(5, u.chip)
                .Step();
            // Must come before the row id is read: after a skipped insert that id would still be
            // the one of an earlier row.
            if (sqlite3_changes(FDb) == 0)
                continue;
            auto uid = sqlite3_last_insert_rowid(FDb);
            Statement(FDb, FCache,
                      "INSERT INTO chips (uid, delta, total, reason) VALUES (?1, ?2, ?2, 'seed')")
                .Bind(1, uid)
                .Bind(2, u.chip)
                .Step();
            Statement(FDb, FCache, "INSERT INTO leaderboard (uid, score, updated) VALUES (?1, ?2, ?3)")
                .Bind(1, uid)
                .Bind(2, u.score)
                .Bind(3, now - u.age)
                .Step();
            ++added;
        }
        tx.Commit();
    }
    // One rebuild after the commit replaces a refresh for each user added.
    LoadRanking();
    return added;
}

void Store::LoadRanking() {
    std::lock_guard lock(FMutex);
    FRanking.Clear();
    // Read in board order, so every entry goes to the end.
    Statement st(FDb, FCache,
                 "SELECT uid, score, updated FROM leaderboard ORDER BY score DESC, updated, uid");
    while (st.Step())
        FRanking.Set({static_cast<int>(st.Int(0)), st.Int(1), st.Int(2)});
}

// Reads the stored row back instead of adding up the score here, so the ranking cannot drift from
// the table. Call it after the commit; without a row the ranking stays as it is.
void Store::RefreshRanking(int uid) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "SELECT score, updated FROM leaderboard WHERE uid = ?1");
    st.Bind(1, uid);
    if (st.Step())
        FRanking.Set({uid, st.Int(0), st.Int(1)});
}

int Store::LeaderCount() {
    std::lock_guard lock(FMutex);
    return FRanking.Size();
}

// The user is read from the table on each call, so name and chips are current while place and
// score come from the ranking. Callers hold the mutex, so the place still fits the entry.
std::optional<LeaderRow> Store::RowOf(const Ranking::Entry& entry, int place) {
    auto user = User(entry.uid);
    if (!user)
        return std::nullopt;
    LeaderRow row;
    row.place = place;
    row.user = *user;
    row.score = entry.score;
    row.updated = entry.updated;
    return row;
}

// Places follow the leaderboard order: best score first, the earlier entry
// first among equal scores, then the smaller user id.
std::optional<LeaderRow> Store::LeaderAt(int place) {
    std::lock_guard lock(FMutex);
    auto entry = FRanking.At(place);
    if (!entry)
        return std::nullopt;
    return RowOf(*entry, place);
}

std::optional<LeaderRow> Store::LeaderOf(int uid) {
    std::lock_guard lock(FMutex);
    auto entry = FRanking.Of(uid);
    if (!entry)
        return std::nullopt;
    // The place can be taken without a check: the entry was just found and the mutex is still
    // held.
    return RowOf(*entry, *FRanking.PlaceOf(uid));
}

// Answers from the ranking alone, with no SQL, for callers that do not need the user's record.
std::optional<Standing> Store::StandingOf(int uid) {
    std::lock_guard lock(FMutex);
    auto entry = FRanking.Of(uid);
    if (!entry)
        return std::nullopt;
    return Standing{*FRanking.PlaceOf(uid), entry->score};
}

int Store::AddMarquee(const std::string& text) {
    Transaction tx(*this);
    Statement(FDb, FCache, "INSERT INTO marquee (text) VALUES (?1)").Bind(1, text).Step();
    auto id = static_cast<int>(sqlite3_last_insert_rowid(FDb));
    tx.Commit();
    return id;
}

// Strictly after id, so a caller passes the last id it has seen and gets just the newer lines,
// oldest first. Ids start at 1, so 0 gives all of them.
std::vector<MarqueeLine> Store::MarqueesAfter(int id) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "SELECT id, text FROM marquee WHERE id > ?1 ORDER BY id");
    st.Bind(1, id);
    std::vector<MarqueeLine> lines;
    while (st.Step())
        lines.push_back({static_cast<int>(st.Int(0)), st.Text(1)});
    return lines;
}

int Store::MarqueeCount() {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "SELECT COUNT(*) FROM marquee");
    // COUNT yields a row even for an empty table, so the result needs no check.
    st.Step();
    return static_cast<int>(st.Int(0));
}

// A second upload with the same kind and key replaces the row, its owner and file included, and
// the time starts afresh from the column's default. Voice and photo keys do not collide, as the
// kind is part of the key.
void Store::AddUpload(UploadKind kind, const std::string& key, int uid, const std::string& file) {
    Transaction tx(*this);
    Statement(FDb, FCache, "INSERT OR REPLACE INTO uploads (kind, key, uid, file) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, std::string(KindText(kind)))
        .Bind(2, key)
        .Bind(3, uid)
        .Bind(4, file)
        .Step();
    tx.Commit();
}

// Returns the file text as AddUpload stored it, or null for an unknown key; whether the file
// itself exists is not looked at.
std::optional<std::string> Store::Upload(UploadKind kind, const std::string& key) {
    std::lock_guard lock(FMutex);
    Statement st(FDb, FCache, "SELECT file FROM uploads WHERE kind = ?1 AND key = ?2");
    st.Bind(1, std::string(KindText(kind))).Bind(2, key);
    if (st.Step())
        return st.Text(0);
    return std::nullopt;
}

} // namespace server
