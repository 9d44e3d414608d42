// Load program for tessaro-server.
//
//   tessaro_server_load [--connections N] [--seconds S] [--server-cores 0,1] [--client-threads T]
//                       [--request title|player_cc] [--ping-interval-ms MS] [--on-board 1]
//                       [--server PATH]
//
// Starts the server in a fresh data folder, pinned to the given cores with
// one I/O thread per core, then opens N connections from T client threads
// (on the other cores). Each connection signs in as its own guest (and joins
// the leaderboard with --on-board 1) and then sends one lobby request a
// second, at its own phase within the second. Reported: the connections
// held, request-to-reply latency (p50, p99, max), the server's CPU time and
// resident memory.
//
// The figures in the notes come from (10,000 descriptors for each side):
//   ulimit -n 20000
//   tessaro_server_load --connections 10000 --seconds 30 --server-cores 0,1 --client-threads 4
// on the 15-core development machine, shared with other builds; the same
// under `nice -n -10` shows the server's share without their preemption.

#include "net/FrameEncoder.h"
#include "net/FrameReader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int connections = 10000;
    int seconds = 30;
    std::vector<int> server_cores = {0, 1};
    int client_threads = 4;
    std::string request = "title";
    std::string server = TESSARO_SERVER_BINARY;
    std::string ping_interval_ms; // empty: the server's default
    bool on_board = false;        // every user joins the leaderboard after signing in
    int io_threads = 0;           // 0: one per server core
};

std::vector<int> ParseCores(const std::string& text) {
    std::vector<int> cores;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
        cores.push_back(std::stoi(item));
    return cores;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--connections")
            o.connections = std::stoi(v);
        else if (k == "--seconds")
            o.seconds = std::stoi(v);
        else if (k == "--server-cores")
            o.server_cores = ParseCores(v);
        else if (k == "--client-threads")
            o.client_threads = std::stoi(v);
        else if (k == "--request")
            o.request = v;
        else if (k == "--server")
            o.server = v;
        else if (k == "--ping-interval-ms")
            o.ping_interval_ms = v;
        else if (k == "--on-board")
            o.on_board = v == "1";
        else if (k == "--io-threads")
            o.io_threads = std::stoi(v);
        else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            std::exit(2);
        }
    }
    return o;
}

std::string CoreList(const std::vector<int>& cores) {
    std::string text;
    for (int c : cores)
        text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

void RaiseFileLimit() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
}

std::string Encode(net::FrameEncoder& enc, const std::string& cmd_id, const std::string& job,
                   const std::string& body) {
    auto f = enc.Encode(cmd_id, job, body);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// ---------------------------------------------------------------- server process

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
    std::filesystem::path dir;

    void Start(const Options& o) {
        char templ[] = "/tmp/tessaro-load-XXXXXX";
        dir = mkdtemp(templ);
        int out[2];
        if (pipe(out) != 0)
            std::exit(1);
        pid = fork();
        if (pid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c : o.server_cores)
                CPU_SET(c, &set);
            sched_setaffinity(0, sizeof set, &set);
            dup2(out[1], 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2); // the server logs every refusal; keep the figures readable
            close(out[0]);
            std::string io = std::to_string(o.io_threads > 0 ? o.io_threads : o.server_cores.size());
            std::vector<std::string> args = {o.server,        "--data-dir", dir.string(),   "--port", "0",
                                             "--upload-port", "0",          "--io-threads", io};
            if (!o.ping_interval_ms.empty())
                args.insert(args.end(), {"--ping-interval-ms", o.ping_interval_ms});
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(o.server.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        auto at = line.find("127.0.0.1:");
        if (at == std::string::npos) {
            std::fprintf(stderr, "server did not start: %s\n", line.c_str());
            std::exit(1);
        }
        port = std::stoi(line.substr(at + 10));
    }

    // utime + stime in seconds
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), {});
        auto close_paren = all.rfind(')');
        std::stringstream s(all.substr(close_paren + 2));
        std::string field;
        std::vector<std::string> f;
        while (s >> field)
            f.push_back(field);
        // fields after the name start at 3 (state); utime is 14, stime 15
        return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // Time the server's threads were runnable but not running, in seconds:
    // the wake-up delay of each hand-over between threads plus any other
    // work on its cores.
    double RunQueueSeconds() const {
        double total = 0;
        std::error_code ec;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream in(task.path() / "schedstat");
            double on_cpu = 0, waiting = 0;
            if (in >> on_cpu >> waiting)
                total += waiting / 1e9;
        }
        return total;
    }

    long StatusKb(const std::string& key) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + ":", 0) == 0)
                return std::stol(line.substr(key.size() + 1));
        return 0;
    }

    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// ---------------------------------------------------------------- clients

struct Conn {
    int fd = -1;
    bool connected = false;
    bool signed_in = false;
    bool closed = false;
    bool waiting = false;  // a request is out
    bool measured = false; // it was sent in the measured window
    Clock::time_point sent;
    std::string in;    // bytes of the frame being read
    std::string out;   // bytes not yet written
    std::string login; // its sign-in frame
    int phase_ms = 0;
};

struct Shared {
    std::atomic<int> connected{0};
    std::atomic<int> signed_in{0};
    std::atomic<int> closed{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::atomic<long> requests{0};
    std::atomic<long> late{0}; // the previous reply had not come when the next request was due
    std::mutex mutex;
    std::vector<float> latencies_ms;
};

class ClientThread {
public:
    ClientThread(Shared& shared, const Options& o, int port, int first, int count)
        : FShared(shared), FPort(port), FConns(count), FReader(net::FrameReader::Client_Frame_Limit) {
        net::FrameEncoder enc;
        FPing = Encode(enc, "TClient_Service", "TEvent_Ping",
                       "{\"Cmd_Id\":\"TClient_Service\",\"Job_Id\":\"TEvent_Ping\"}");
        if (o.on_board)
            FJoin =
                Encode(enc, "TTitle_Service", "TReq_Update_LeaderBoard",
                       "{\"Cmd_Id\":\"TTitle_Service\",\"Job_Id\":\"TReq_Update_LeaderBoard\",\"Score\":0}");
        if (o.request == "player_cc") {
            FRequest = Encode(enc, "TTitle_Service", "TReq_Player_CC",
                              "{\"Cmd_Id\":\"TTitle_Service\",\"Job_Id\":\"TReq_Player_CC\"}");
            FReply = "TRet_Player_CC";
        } else {
            FRequest = Encode(enc, "TTitle_Service", "TReq_Title_Data",
                              "{\"Cmd_Id\":\"TTitle_Service\",\"Job_Id\":\"TReq_Title_Data\"}");
            FReply = "TRet_Title_Data";
        }
        std::mt19937 rng(first);
        for (int i = 0; i < count; ++i) {
            auto& c = FConns[i];
            c.login =
                Encode(enc, "TClient_Service", "TReq_Login",
                       "{\"Cmd_Id\":\"TClient_Service\",\"Job_Id\":\"TReq_Login\",\"Device_ID\":\"load-" +
                           std::to_string(first + i) + "\",\"Language\":\"en_US\"}");
            c.phase_ms = static_cast<int>(rng() % 1000);
        }
        FEpoll = epoll_create1(0);
    }

    // On any core but the server's: on a machine shared with other work a
    // thread held to one busy core would measure its own waiting.
    void Run(const std::vector<int>& server_cores, int ramp_per_ms) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (unsigned c = 0; c < std::thread::hardware_concurrency(); ++c)
            if (std::find(server_cores.begin(), server_cores.end(), static_cast<int>(c)) ==
                server_cores.end())
                CPU_SET(c, &set);
        if (CPU_COUNT(&set) > 0)
            sched_setaffinity(0, sizeof set, &set);
        std::size_t next_open = 0;
        auto start = Clock::now();
        std::vector<epoll_event> events(1024);
        long last_ms = -1;
        while (!FShared.stop) {
            // Open connections gradually so the accept queue keeps up.
            for (int k = 0; k < ramp_per_ms && next_open < FConns.size(); ++k)
                Open(FConns[next_open++]);
            int n = epoll_wait(FEpoll, events.data(), static_cast<int>(events.size()), 1);
            for (int e = 0; e < n; ++e)
                OnEvent(FConns[events[e].data.u32], events[e].events);
            long now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            for (long ms = last_ms + 1; ms <= now_ms; ++ms)
                Tick(static_cast<int>(ms % 1000));
            last_ms = now_ms;
        }
        Publish();
        for (auto& c : FConns)
            if (c.fd >= 0)
                close(c.fd);
    }

private:
    void Open(Conn& c) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd < 0) {
            c.closed = true;
            ++FShared.closed;
            return;
        }
        int one = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(FPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        ev.data.u32 = static_cast<uint32_t>(&c - FConns.data());
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, c.fd, &ev);
    }

    void Lost(Conn& c) {
        if (c.closed)
            return;
        c.closed = true;
        ++FShared.closed;
        epoll_ctl(FEpoll, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        c.fd = -1;
    }

    void Write(Conn& c, const std::string& bytes) {
        if (c.closed)
            return;
        c.out += bytes;
        Flush(c);
    }

    void Flush(Conn& c) {
        while (!c.out.empty()) {
            auto n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN)
                    return;
                return Lost(c);
            }
            c.out.erase(0, static_cast<std::size_t>(n));
        }
    }

    void OnEvent(Conn& c, uint32_t events) {
        if (c.closed)
            return;
        if (events & (EPOLLERR | EPOLLHUP))
            return Lost(c);
        if (!c.connected && (events & EPOLLOUT)) {
            c.connected = true;
            ++FShared.connected;
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.u32 = static_cast<uint32_t>(&c - FConns.data());
            epoll_ctl(FEpoll, EPOLL_CTL_MOD, c.fd, &ev);
            Write(c, c.login);
        }
        if (events & EPOLLIN)
            Read(c);
        else if (events & EPOLLRDHUP)
            Lost(c);
        if (!c.out.empty())
            Flush(c);
    }

    void Read(Conn& c) {
        char buf[4096];
        for (;;) {
            auto n = recv(c.fd, buf, sizeof buf, 0);
            if (n == 0)
                return Lost(c);
            if (n < 0) {
                if (errno != EAGAIN)
                    Lost(c);
                break;
            }
            c.in.append(buf, static_cast<std::size_t>(n));
        }
        while (c.in.size() >= 8) {
            uint32_t word;
            std::memcpy(&word, c.in.data(), 4);
            std::size_t len = 8 + (word & 0x7fffffffu);
            if (c.in.size() < len)
                break;
            OnFrame(c, std::string_view(c.in.data(), len));
            c.in.erase(0, len);
        }
    }

    void OnFrame(Conn& c, std::string_view frame) {
        FReader.Clear();
        auto space = FReader.Free_Space();
        if (frame.size() > space.size())
            return Lost(c);
        std::memcpy(space.data(), frame.data(), frame.size());
        FReader.Commit(frame.size());
        auto r = FReader.Next();
        if (r.Kind != net::FrameReader::Frame)
            return;
        auto m = net::FrameReader::Split(r.Payload);
        if (!m)
            return;
        if (m->Job_Id == "TEvent_Ping")
            return Write(c, FPing);
        if (m->Job_Id == "TRet_Login" && !FJoin.empty())
            return Write(c, FJoin); // counted as signed in once on the board
        if (m->Job_Id == "TRet_Login" || m->Job_Id == "TRet_Update_LeaderBoard") {
            c.signed_in = true;
            ++FShared.signed_in;
            return;
        }
        if (m->Job_Id == FReply && c.waiting) {
            c.waiting = false;
            float ms = std::chrono::duration<float, std::milli>(Clock::now() - c.sent).count();
            if (c.measured)
                FLatencies.push_back(ms);
        }
    }

    void Publish() {
        std::lock_guard lock(FShared.mutex);
        FShared.latencies_ms.insert(FShared.latencies_ms.end(), FLatencies.begin(), FLatencies.end());
        FLatencies.clear();
    }

    void Tick(int ms_in_second) {
        if (!FLatencies.empty() && ms_in_second == 0)
            Publish();
        for (auto& c : FConns) {
            if (c.phase_ms != ms_in_second || !c.signed_in || c.closed)
                continue;
            if (c.waiting) {
                if (FShared.measuring)
                    ++FShared.late;
                continue;
            }
            c.waiting = true;
            c.measured = FShared.measuring;
            c.sent = Clock::now();
            if (FShared.measuring)
                ++FShared.requests;
            Write(c, FRequest);
        }
    }

    Shared& FShared;
    int FPort;
    std::vector<Conn> FConns;
    net::FrameReader FReader;
    std::string FPing, FJoin, FRequest, FReply;
    std::vector<float> FLatencies;
    int FEpoll = -1;
};

float Percentile(std::vector<float>& v, double p) {
    if (v.empty())
        return 0;
    auto k = static_cast<std::size_t>(p * (v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    auto o = Parse(argc, argv);
    RaiseFileLimit();
    std::signal(SIGPIPE, SIG_IGN);
    ServerProcess server;
    server.Start(o);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long idle_rss = server.StatusKb("VmRSS");

    Shared shared;
    std::vector<std::unique_ptr<ClientThread>> clients;
    std::vector<std::thread> threads;
    int per = o.connections / o.client_threads;
    unsigned cores = std::thread::hardware_concurrency();
    for (int t = 0; t < o.client_threads; ++t) {
        int count = t + 1 == o.client_threads ? o.connections - per * t : per;
        clients.push_back(std::make_unique<ClientThread>(shared, o, server.port, per * t, count));
    }
    for (int t = 0; t < o.client_threads; ++t)
        threads.emplace_back([&, t] { clients[t]->Run(o.server_cores, 1); });

    // Everyone signs in, then a settling second, then the measured window.
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (shared.signed_in + shared.closed < o.connections && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double cpu0 = server.CpuSeconds();
    double wait0 = server.RunQueueSeconds();
    auto t0 = Clock::now();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    shared.measuring = false;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = server.CpuSeconds() - cpu0;
    double waited = server.RunQueueSeconds() - wait0;
    long rss = server.StatusKb("VmRSS");
    long hwm = server.StatusKb("VmHWM");
    int held = shared.signed_in - shared.closed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // last latency batches
    shared.stop = true;
    for (auto& th : threads)
        th.join();
    server.Stop();

    auto lat = shared.latencies_ms;
    std::printf("tessaro-server load: %d connections requested, %s once a second each, %d s measured%s\n",
                o.connections, o.request == "player_cc" ? "TReq_Player_CC" : "TReq_Title_Data", o.seconds,
                o.on_board ? ", every user on the leaderboard" : "");
    std::printf("server on core(s) %s (%zu I/O threads); clients on %d thread(s); machine has %u cores\n",
                CoreList(o.server_cores).c_str(),
                o.io_threads > 0 ? static_cast<std::size_t>(o.io_threads) : o.server_cores.size(),
                o.client_threads, cores);
    std::printf("connections held:   %d (signed in %d, lost %d)\n", held, shared.signed_in.load(),
                shared.closed.load());
    std::printf("requests measured:  %ld (%.0f/s), replies %zu, late %ld\n", shared.requests.load(),
                shared.requests / wall, lat.size(), shared.late.load());
    std::printf("latency ms:         p50 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n", Percentile(lat, 0.50),
                Percentile(lat, 0.99), Percentile(lat, 0.999),
                lat.empty() ? 0.f : *std::max_element(lat.begin(), lat.end()));
    std::printf("server CPU:         %.1f%% of one core (%.2f s in %.1f s)\n", 100 * cpu / wall, cpu, wall);
    std::printf("server run queue:   %.0f ms a second runnable but not running (wake-ups, other tasks)\n",
                1000 * waited / wall);
    std::printf("server memory:      %.1f MB resident (peak %.1f MB, idle %.1f MB), %.2f KB per connection\n",
                rss / 1024.0, hwm / 1024.0, idle_rss / 1024.0,
                held > 0 ? double(rss - idle_rss) / held : 0.0);
    return held == o.connections ? 0 : 1;
}
