#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace server {

// Copies an SQLite file's write-ahead log back into the file on a thread and
// a connection of its own, so that the connection that commits (the game
// thread's) never waits for the copy and its sync. A passive checkpoint
// takes no lock a writer needs; the log keeps every commit until it has
// been copied, so nothing a commit made durable is lost.
class Checkpointer {
public:
    // Takes over an open connection to the file.
    explicit Checkpointer(sqlite3* db);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Asks for a checkpoint soon; cheap, for a commit hook.
    void Request();
    // Asks for a checkpoint and waits (at most `timeout`) until one that
    // began after this call has copied the whole log; for a writer that must
    // not add to the log meanwhile. False when the time ran out.
    bool Copy_All(std::chrono::milliseconds timeout);
    // Checkpoints run so far that copied the whole log.
    int Completed();

private:
    void Run();

    sqlite3* FDb = nullptr;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    bool FWanted = false;
    bool FStop = false;
    int FCompleted = 0;
    long FStarted = 0;      // checkpoints begun
    long FLastComplete = 0; // the number of the last that copied everything
    std::thread FThread;
};

} // namespace server
