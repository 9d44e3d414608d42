#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A tessaro-server process for a load run: a fresh data folder, pinned to
// the given cores with one I/O thread per core, its log thrown away (it logs
// every refusal, which would drown the figures). Reads the server's CPU time
// and memory from /proc.
class LoadServer {
public:
    LoadServer() = default;
    ~LoadServer();
    LoadServer(const LoadServer&) = delete;
    LoadServer& operator=(const LoadServer&) = delete;

    // Starts the binary with "--data-dir <fresh> --port 0 --upload-port 0
    // --io-threads <io_threads, 0: one per core>" and the extra settings;
    // waits for its "listening" line. Exits the program when the server does
    // not come up.
    void Start(const std::string& binary, const std::vector<int>& cores,
               const std::vector<std::string>& extra, int io_threads = 0);
    void Stop();
    // Before Start: the server's log goes to this file instead of away.
    void LogTo(const std::filesystem::path& file) { FLog = file; }

    int Port() const { return FPort; }
    // The HTTPS upload endpoint and the CA that signed its certificate.
    int UploadPort() const { return FUploadPort; }
    const std::string& CaFile() const { return FCaFile; }
    pid_t Pid() const { return FPid; }
    // User plus system time so far, in seconds.
    double CpuSeconds() const;
    // A "Key: value kB" line of /proc/<pid>/status ("VmRSS", "VmHWM"). These
    // readers stop the program with an error when /proc does not give them.
    long StatusKb(const std::string& key) const;
    // Times the server's threads were taken off their core while they could
    // run (another process wanted the core), summed over the threads.
    long Preemptions() const;
    // Time the server's threads were runnable but not running, in seconds,
    // summed over the threads: the wake-up delay of each hand-over between
    // threads plus any other work on its cores.
    double RunQueueSeconds() const;

    // Busy time of the cores so far (every process), in seconds: with the
    // server's own CPU time it shows what else ran on the server's cores.
    static double CoreBusySeconds(const std::vector<int>& cores);

    // Takes one "--key value" pair of the command line; false for a key it
    // does not know.
    using TakeOption = std::function<bool(const std::string& key, const std::string& value)>;
    // Hands each pair to take; on an unknown key the program exits with
    // "unknown option".
    static void ParseOptions(int argc, char** argv, const TakeOption& take);
    // "0,1" or "8-13" (or a mix: "0,2-3") -> the cores.
    static std::vector<int> ParseCores(const std::string& text);
    // Lets the process open as many sockets as the hard limit allows.
    static void RaiseFileLimit();

private:
    // fn gets the /proc folder of each of the server's threads.
    void ForEachTask(const std::function<void(const std::filesystem::path&)>& fn) const;

    pid_t FPid = -1;
    int FPort = 0;
    int FUploadPort = 0;
    std::string FCaFile;
    std::filesystem::path FDir;
    std::filesystem::path FLog;
};

} // namespace bench
