/*
 * One worker thread sleeps until FWanted is set, runs a passive checkpoint and records the
 * outcome. FMutex guards the flags and counters but is released during the checkpoint, so Request
 * does not wait for the disk. Runs are numbered, which lets Copy_All tell a run begun after its
 * call from one already under way.
 */
#include "server/Checkpointer.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace server {

Checkpointer::Checkpointer(sqlite3* db) : FDb(db) {
    // This connection never commits, so it must not checkpoint on its own.
    sqlite3_wal_autocheckpoint(FDb, 0);
    // A connection learns that the file keeps a log when it first reads it;
    // until then a checkpoint does nothing.
    if (sqlite3_exec(FDb, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(FDb);
        sqlite3_close(FDb);
        throw std::runtime_error("cannot read the file for checkpoints: " + msg);
    }
    FThread = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
    // Closed after the join, as the thread uses the connection until it returns.
    sqlite3_close(FDb);
}

void Checkpointer::Request() {
    {
        std::lock_guard lock(FMutex);
        FWanted = true;
    }
    FWake.notify_one();
}

bool Checkpointer::Copy_All(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FMutex);
    // A run under way may have missed the latest commits: with FStarted at 4, only run 5 or later
    // counts.
    const long target = FStarted + 1;
    FWanted = true;
    FWake.notify_one();
    return FDone.wait_for(lock, timeout, [&] { return FLastComplete >= target || FStop; }) && !FStop;
}

int Checkpointer::Completed() {
    std::lock_guard lock(FMutex);
    return FCompleted;
}

void Checkpointer::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FWanted || FStop; });
        if (FStop) {
            return;
        }
        // Cleared before the copy, so a request made during it causes another run.
        FWanted = false;
        const long run = ++FStarted;
        lock.unlock();
        int logged = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(FDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        lock.lock();
        if (rc == SQLITE_OK && logged >= 0 && copied == logged) {
            ++FCompleted;
            FLastComplete = run;
        }
        FDone.notify_all();
    }
}

} // namespace server
