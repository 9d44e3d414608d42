/*
 * Runs the server under test as a child process and reads its costs from /proc. Start launches it
 * on chosen cores with a temporary data folder and learns its ports from the first line it prints;
 * Stop ends it and deletes the folder. The measuring methods return running totals or current
 * values, so a load program takes differences itself. They rely on the process id that Start
 * stored, except CoreBusySeconds, which looks at whole cores. A figure that cannot be read ends
 * the program.
 */
#include "bench/server/LoadServer.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// The server a load run started, stopped with the program when it fails.
LoadServer* g_started = nullptr;

// A figure that cannot be read must not be printed as 0 % or 0 MB.
[[noreturn]] void ProcFailed(const std::string& what) {
    std::fprintf(stderr, "cannot read %s: the load run's figures would be wrong; stopping\n", what.c_str());
    // std::exit does not destroy local objects, so a LoadServer in main would leave its child
    // running without this call.
    if (g_started)
        g_started->Stop();
    std::exit(1);
}

} // namespace

LoadServer::~LoadServer() {
    Stop();
}

void LoadServer::Start(const std::string& binary, const std::vector<int>& cores,
                       const std::vector<std::string>& extra, int io_threads) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal pointer.
    char templ[] = "/tmp/tessaro-load-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    FDir = templ;
    // The ports are given as 0 and the real ones are read back below. Without an io_threads value
    // above 0 there is one thread per core, so cores {0, 1} pass "2".
    std::vector<std::string> args = {
        binary,
        "--data-dir",
        FDir.string(),
        "--port",
        "0",
        "--upload-port",
        "0",
        "--io-threads",
        std::to_string(io_threads > 0 ? static_cast<std::size_t>(io_threads) : cores.size())};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    FPid = fork();
    if (FPid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (FPid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores)
            CPU_SET(c, &set);
        // Set before execv, because the affinity survives it and the server's threads inherit it.
        sched_setaffinity(0, sizeof set, &set);
        dup2(out[1], 1);
        int log = FLog.empty() ? open("/dev/null", O_WRONLY)
                               : open(FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see the end of the pipe
    // when the server dies before printing a line.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    auto at = line.find("127.0.0.1:");
    if (at == std::string::npos) {
        std::fprintf(stderr, "server did not start: %s\n", line.c_str());
        Stop();
        std::exit(1);
    }
    FPort = std::stoi(line.substr(at + 10));
    g_started = this;
    // "... (game) and 127.0.0.1:PORT (uploads, HTTPS); CA file: PATH"
    if (auto upload = line.find("127.0.0.1:", at + 10); upload != std::string::npos)
        FUploadPort = std::stoi(line.substr(upload + 10));
    if (auto ca = line.find("CA file: "); ca != std::string::npos)
        FCaFile = line.substr(ca + 9);
}

// May run more than once: the process id and the folder are reset after use. It blocks until the
// server has exited, and only then removes the folder the server was using.
void LoadServer::Stop() {
    if (g_started == this)
        g_started = nullptr;
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
    }
    if (!FDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
        FDir.clear();
    }
}

double LoadServer::CpuSeconds() const {
    const std::string file = "/proc/" + std::to_string(FPid) + "/stat";
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last one.
    auto close_paren = all.rfind(')');
    if (!in || close_paren == std::string::npos || close_paren + 2 > all.size())
        ProcFailed(file);
    std::stringstream s(all.substr(close_paren + 2));
    std::vector<std::string> f;
    for (std::string field; s >> field;)
        f.push_back(field);
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    if (f.size() < 13)
        ProcFailed(file + " (utime and stime)");
    // f[0] is field 3, so field 14 is f[11] and field 15 is f[12]. With 100 ticks a second, 250
    // and 50 ticks make 3.0 s.
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long LoadServer::StatusKb(const std::string& key) const {
    const std::string file = "/proc/" + std::to_string(FPid) + "/status";
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    ProcFailed(file + " (" + key + ")");
}

// Sums over the threads alive now; the count of a thread that has ended is no longer included.
long LoadServer::Preemptions() const {
    long total = 0;
    int read = 0;
    ForEachTask([&](const std::filesystem::path& task) {
        std::ifstream in(task / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(27));
                ++read;
            }
    });
    if (read == 0)
        ProcFailed("/proc/" + std::to_string(FPid) + "/task/*/status (nonvoluntary_ctxt_switches)");
    return total;
}

double LoadServer::RunQueueSeconds() const {
    double total = 0;
    int read = 0;
    ForEachTask([&](const std::filesystem::path& task) {
        std::ifstream in(task / "schedstat");
        double on_cpu = 0, waiting = 0;
        if (in >> on_cpu >> waiting) {
            // The second schedstat number is the time spent waiting for a core, in nanoseconds:
            // 2500000000 adds 2.5 s.
            total += waiting / 1e9;
            ++read;
        }
    });
    // Threads may end between the listing and the read, but not all of them.
    if (read == 0)
        ProcFailed("/proc/" + std::to_string(FPid) + "/task/*/schedstat");
    return total;
}

void LoadServer::ForEachTask(const std::function<void(const std::filesystem::path&)>& fn) const {
    const std::string folder = "/proc/" + std::to_string(FPid) + "/task";
    std::error_code ec;
    std::filesystem::directory_iterator tasks(folder, ec);
    if (ec)
        ProcFailed(folder);
    for (const auto& task : tasks)
        fn(task.path());
}

double LoadServer::CoreBusySeconds(const std::vector<int>& cores) {
    std::ifstream in("/proc/stat");
    if (!in)
        ProcFailed("/proc/stat");
    double busy = 0;
    std::size_t found = 0;
    for (std::string line; std::getline(in, line);) {
        // Skips the total line, whose "cpu" is followed by a space; "cpu12" passes and is read as
        // core 12.
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 ||
            !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        std::stringstream s(line.substr(3));
        int core = -1;
        s >> core;
        if (std::find(cores.begin(), cores.end(), core) == cores.end())
            continue;
        ++found;
        // user nice system idle iowait irq softirq steal
        double f[8] = {};
        for (double& v : f)
            s >> v;
        // Leaves out f[3] and f[4], idle and iowait.
        busy += f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
    }
    // A core without a line stops the run, and so does one listed twice: {0, 0} finds one line for
    // two entries.
    if (found != cores.size())
        ProcFailed("/proc/stat (the lines of the server's cores)");
    return busy / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void LoadServer::ParseOptions(int argc, char** argv, const TakeOption& take) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!take(argv[i], argv[i + 1])) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
}

std::vector<int> LoadServer::ParseCores(const std::string& text) {
    std::vector<int> cores;
    std::stringstream s(text);
    for (std::string item; std::getline(s, item, ',');) {
        // Takes single cores and inclusive ranges: "0,2-4" gives 0, 2, 3, 4. A reversed range adds
        // nothing, and text that is not a number makes stoi throw.
        auto dash = item.find('-');
        int first = std::stoi(item.substr(0, dash));
        int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int c = first; c <= last; ++c)
            cores.push_back(c);
    }
    return cores;
}

void LoadServer::RaiseFileLimit() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    // A process may raise its soft limit up to the hard one without privileges. A child started
    // afterwards inherits the new limit.
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
}

} // namespace bench
