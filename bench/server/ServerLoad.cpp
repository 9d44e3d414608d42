// Load program for tessaro-server.
//
//   tessaro_server_load [--connections N] [--seconds S] [--server-cores 0,1] [--client-threads T]
//                       [--request title|player_cc] [--ping-interval-ms MS] [--on-board 1]
//                       [--io-threads N] [--server PATH]
//
// Starts the server in a fresh data folder, pinned to the given cores with
// one I/O thread per core, then opens N connections from T client threads
// (on the other cores). Each connection signs in as its own guest (and joins
// the leaderboard with --on-board 1) and then sends one lobby request a
// second, at its own phase within the second. Reported: the connections
// held, request-to-reply latency (p50, p99, max), the server's CPU time and
// resident memory.
//
// The figures come from (10,000 descriptors for each side):
//   ulimit -n 20000
//   build/perf/bench/server/tessaro_server_load --connections 10000 --seconds 30 --server-cores 0,1
//       --client-threads 4   (one line)
// on the 15-core development machine, shared with other builds (`ps -eo psr`
// showed nothing else on cores 0-1); the same under `nice -n -10` shows the
// server's share without their preemption.
//
// Figures (three runs, every frame compressed; RelWithDebInfo): 10,000
// connections held, 10,000 requests/s, p50 0.20-0.22 ms, p99 0.88-1.07 ms,
// p99.9 1.7-2.7 ms, max 4.7-10 ms; server CPU 56-60 % of one core; 36-37 MB
// resident (12 MB idle, about 2.5 KB per connection). Target: p99 <= 5 ms,
// <= 64 MB.

#include "bench/server/LoadConnections.h"
#include "bench/server/LoadServer.h"
#include "bench/server/Percentile.h"
#include "net/FrameEncoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = bench::LoadConnections::Clock;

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

Options Parse(int argc, char** argv) {
    Options o;
    bench::LoadServer::ParseOptions(argc, argv, [&](const std::string& k, const std::string& v) {
        if (k == "--connections")
            o.connections = std::stoi(v);
        else if (k == "--seconds")
            o.seconds = std::stoi(v);
        else if (k == "--server-cores")
            o.server_cores = bench::LoadServer::ParseCores(v);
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
        else
            return false;
        return true;
    });
    return o;
}

std::string CoreList(const std::vector<int>& cores) {
    std::string text;
    for (int c : cores)
        text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

std::string Encode(net::FrameEncoder& enc, const std::string& cmd_id, const std::string& job,
                   const std::string& body) {
    auto f = enc.Encode(cmd_id, job, body);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// On any core but the server's: on a machine shared with other work a
// thread held to one busy core would measure its own waiting.
void AvoidCores(const std::vector<int>& server_cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned c = 0; c < std::thread::hardware_concurrency(); ++c)
        if (std::find(server_cores.begin(), server_cores.end(), static_cast<int>(c)) == server_cores.end())
            CPU_SET(c, &set);
    if (CPU_COUNT(&set) > 0)
        sched_setaffinity(0, sizeof set, &set);
}

struct Shared {
    std::atomic<int> signed_in{0};
    std::atomic<int> closed{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::atomic<long> requests{0};
    std::atomic<long> late{0}; // the previous reply had not come when the next request was due
    std::mutex mutex;
    std::vector<float> latencies_ms;
};

// The connections of one client thread: each signs in as its own guest, then
// sends its lobby request once a second at its own millisecond.
class LobbyClients : public bench::LoadConnections {
public:
    LobbyClients(Shared& shared, const Options& o, int port, int first, int count)
        : LoadConnections(port, static_cast<std::size_t>(count)), FShared(shared),
          FClients(static_cast<std::size_t>(count)) {
        net::FrameEncoder enc;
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
            auto& c = FClients[i];
            c.login =
                Encode(enc, "TClient_Service", "TReq_Login",
                       "{\"Cmd_Id\":\"TClient_Service\",\"Job_Id\":\"TReq_Login\",\"Device_ID\":\"load-" +
                           std::to_string(first + i) + "\",\"Language\":\"en_US\"}");
            c.phase_ms = static_cast<int>(rng() % 1000);
        }
    }

    // The latencies not handed over yet go to the shared list.
    void Publish() {
        std::lock_guard lock(FShared.mutex);
        FShared.latencies_ms.insert(FShared.latencies_ms.end(), FLatencies.begin(), FLatencies.end());
        FLatencies.clear();
    }

private:
    struct Client {
        bool signed_in = false;
        bool waiting = false;  // a request is out
        bool measured = false; // it was sent in the measured window
        Clock::time_point sent;
        std::string login; // its sign-in frame
        int phase_ms = 0;
    };

    void OnConnected(std::size_t index) override { Send(index, FClients[index].login); }

    void OnLost(std::size_t) override { ++FShared.closed; }

    void OnMessage(std::size_t index, const net::Message& m) override {
        auto& c = FClients[index];
        if (m.Job_Id == "TRet_Login" && !FJoin.empty())
            return Send(index, FJoin); // counted as signed in once on the board
        if (m.Job_Id == "TRet_Login" || m.Job_Id == "TRet_Update_LeaderBoard") {
            c.signed_in = true;
            ++FShared.signed_in;
            return;
        }
        if (m.Job_Id == FReply && c.waiting) {
            c.waiting = false;
            float ms = std::chrono::duration<float, std::milli>(Clock::now() - c.sent).count();
            if (c.measured)
                FLatencies.push_back(ms);
        }
    }

    // Every millisecond since the last round gets its turn, so no phase is skipped.
    void OnTick(Clock::time_point now) override {
        if (FLast_Ms < 0)
            FStart = now;
        long now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - FStart).count();
        for (long ms = FLast_Ms + 1; ms <= now_ms; ++ms)
            Tick(static_cast<int>(ms % 1000));
        FLast_Ms = now_ms;
    }

    void Tick(int ms_in_second) {
        if (!FLatencies.empty() && ms_in_second == 0)
            Publish();
        for (std::size_t i = 0; i < FClients.size(); ++i) {
            auto& c = FClients[i];
            if (c.phase_ms != ms_in_second || !c.signed_in || Closed(i))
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
            Send(i, FRequest);
        }
    }

    Shared& FShared;
    std::vector<Client> FClients;
    std::string FJoin, FRequest, FReply;
    std::vector<float> FLatencies;
    Clock::time_point FStart;
    long FLast_Ms = -1;
};

} // namespace

int main(int argc, char** argv) {
    auto o = Parse(argc, argv);
    bench::LoadServer::RaiseFileLimit();
    std::signal(SIGPIPE, SIG_IGN);
    bench::LoadServer server;
    std::vector<std::string> extra;
    if (!o.ping_interval_ms.empty())
        extra = {"--ping-interval-ms", o.ping_interval_ms};
    server.Start(o.server, o.server_cores, extra, o.io_threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long idle_rss = server.StatusKb("VmRSS");

    Shared shared;
    std::vector<std::unique_ptr<LobbyClients>> clients;
    std::vector<std::thread> threads;
    int per = o.connections / o.client_threads;
    unsigned cores = std::thread::hardware_concurrency();
    for (int t = 0; t < o.client_threads; ++t) {
        int count = t + 1 == o.client_threads ? o.connections - per * t : per;
        clients.push_back(std::make_unique<LobbyClients>(shared, o, server.Port(), per * t, count));
    }
    for (int t = 0; t < o.client_threads; ++t)
        threads.emplace_back([&, t] {
            AvoidCores(o.server_cores);
            clients[t]->Run(-1, shared.stop);
            clients[t]->Publish();
        });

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
    clients.clear(); // the clients hang up before the server stops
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
    std::printf("latency ms:         p50 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n",
                bench::Percentile(lat, 0.50), bench::Percentile(lat, 0.99), bench::Percentile(lat, 0.999),
                lat.empty() ? 0.f : *std::max_element(lat.begin(), lat.end()));
    std::printf("server CPU:         %.1f%% of one core (%.2f s in %.1f s)\n", 100 * cpu / wall, cpu, wall);
    std::printf("server run queue:   %.0f ms a second runnable but not running (wake-ups, other tasks)\n",
                1000 * waited / wall);
    std::printf("server memory:      %.1f MB resident (peak %.1f MB, idle %.1f MB), %.2f KB per connection\n",
                rss / 1024.0, hwm / 1024.0, idle_rss / 1024.0,
                held > 0 ? double(rss - idle_rss) / held : 0.0);
    return held == o.connections ? 0 : 1;
}
