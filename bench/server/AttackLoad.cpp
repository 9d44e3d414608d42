// Attack program for tessaro-server (not a test): what three kinds of
// misbehaving clients cost the server, and what an honest player sees
// meanwhile.
//
//   tessaro_attack_load [--stallers N] [--seconds S] [--readers R] [--server-cores 0,1]
//                       [--server PATH]
//
// Starts the server in a fresh data folder on the server cores, its log in a
// file. An honest signed-in player asks for its chip count (TReq_Player_CC)
// every 10 ms through every phase; its reply latency is reported per phase.
//   1. slow headers: N connections each send nine bytes (a length word that
//      announces a 64 KiB frame, a CRC, one payload byte) and nothing more;
//      the server's resident memory is read while they hold (after 2 s) and
//      again after S seconds, with how many the server closed.
//   2. bad frames: one connection sends frames with a wrong CRC as fast as
//      the server takes them for S seconds; the log's growth is reported.
//   3. chat flood: one signed-in player sends lobby chat lines as fast as the
//      server takes them for S seconds while R other signed-in players read;
//      reported: the lines the readers got, readers closed, log growth.
//
// Runs (this machine: 15 cores, shared; the server on cores 0-1):
//   cmake -S . -B build/perf -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   ninja -C build/perf -j6 tessaro_attack_load tessaro-server
//   ulimit -n 20000; build/perf/bench/server/tessaro_attack_load --stallers 2000 --seconds 8
//   # the same with --server pointing at an older tessaro-server, for the figures before
//
// Figures (one run each, the machine busy with other builds; before = the
// server without the frame budget and time, the log limits and the chat limit):
//   slow headers, 2,000 connections: resident 141.5 MB before (none closed),
//     19.4 MB after (all 2,000 closed after the 5 s frame time); the honest
//     reply p50 0.2 ms, p99 1.8-2.5 ms both.
//   bad frames for 8 s: before 1,435,700 frames taken and 86 MB of log (about
//     39 GB an hour); after the connection is closed at the 17th and the log
//     grows by 338 bytes.
//   chat flood for 8 s, 20 readers: before 7,038 lines a second reached every
//     reader (20,790 lines each); after 280,802 a second were sent, 21 lines
//     reached each reader (a burst of 5, then 2 a second), the log grew by
//     1.6 KB; no reader closed either way; honest reply p99 7.7 ms after,
//     9.0 ms before.

#include "bench/server/LoadServer.h"
#include "bench/server/Percentile.h"
#include "lobby/TTitle_Cmds.h"
#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "session/TClient_Cmds.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int stallers = 2000;
    int seconds = 8;
    int readers = 20;
    std::vector<int> server_cores = {0, 1};
    std::string server = TESSARO_SERVER_BINARY;
};

Options Parse(int argc, char** argv) {
    Options o;
    bench::LoadServer::ParseOptions(argc, argv, [&](const std::string& k, const std::string& v) {
        if (k == "--stallers")
            o.stallers = std::stoi(v);
        else if (k == "--seconds")
            o.seconds = std::stoi(v);
        else if (k == "--readers")
            o.readers = std::stoi(v);
        else if (k == "--server-cores")
            o.server_cores = bench::LoadServer::ParseCores(v);
        else if (k == "--server")
            o.server = v;
        else
            return false;
        return true;
    });
    return o;
}

std::string Frame(const TBase_Cmd& cmd) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode(cmd);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// One blocking client connection.
class Client {
public:
    explicit Client(int port) {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::perror("connect");
            std::exit(1);
        }
        int one = 1;
        ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Client() { ::close(FFd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False once the server has closed the connection.
    bool Send(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            auto n = ::send(FFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The name of the next message (pings answered); empty on close or after the time.
    std::string Next(std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        for (;;) {
            if (FReader.Size() > 0) {
                auto r = FReader.Next();
                if (r.Kind == net::FrameReader::Error)
                    return Close();
                if (r.Kind == net::FrameReader::Frame || r.Kind == net::FrameReader::Crc_Error) {
                    std::string job;
                    if (auto m = net::FrameReader::Split(r.Payload))
                        job = m->Job_Id;
                    FReader.Consume();
                    if (job == "TEvent_Ping" && answer_pings) {
                        Send(Frame(TEvent_Ping()));
                        continue;
                    }
                    return job;
                }
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{FFd, POLLIN, 0};
            if (closed || ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left))) <= 0)
                return {};
            auto space = FReader.Free_Space();
            auto n = ::recv(FFd, space.data(), space.size(), 0);
            if (n <= 0)
                return Close();
            FReader.Commit(static_cast<std::size_t>(n));
        }
    }
    std::string Wait(const std::string& job, std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        for (std::string got; Clock::now() < deadline && !closed;)
            if ((got = Next(
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) == job)
                return got;
        return {};
    }
    bool SignIn(const std::string& device) {
        TReq_Login req;
        req.Device_ID = device;
        req.Language = "zh_TW";
        return Send(Frame(req)) && !Wait("TRet_Login", std::chrono::seconds(5)).empty();
    }

    bool closed = false;
    // Off for a connection that another thread sends on: the answer would
    // cut into its frames.
    bool answer_pings = true;

private:
    std::string Close() {
        closed = true;
        return {};
    }
    int FFd = -1;
    net::FrameReader FReader;
};

// The honest player: a chip-count round trip every 10 ms, latency by phase.
class Prober {
public:
    explicit Prober(int port) : FClient(port) {
        if (!FClient.SignIn("honest player")) {
            std::fprintf(stderr, "the honest player could not sign in\n");
            std::exit(1);
        }
        FThread = std::thread([this] { Run(); });
    }
    ~Prober() {
        FStop = true;
        FThread.join();
    }
    // The latencies since the last call, and how many requests went unanswered.
    std::vector<float> Take(int& unanswered) {
        std::lock_guard lock(FMutex);
        unanswered = FUnanswered;
        FUnanswered = 0;
        return std::exchange(FSamples, {});
    }

private:
    void Run() {
        auto request = Frame(TReq_Player_CC());
        while (!FStop && !FClient.closed) {
            auto t0 = Clock::now();
            bool ok =
                FClient.Send(request) && !FClient.Wait("TRet_Player_CC", std::chrono::seconds(2)).empty();
            float ms = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();
            {
                std::lock_guard lock(FMutex);
                if (ok)
                    FSamples.push_back(ms);
                else
                    ++FUnanswered;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Client FClient;
    std::thread FThread;
    std::atomic<bool> FStop = false;
    std::mutex FMutex;
    std::vector<float> FSamples;
    int FUnanswered = 0;
};

void PrintLatency(Prober& prober) {
    int unanswered = 0;
    auto v = prober.Take(unanswered);
    std::printf("  honest reply      n %zu  p50 %.2f  p99 %.2f  max %.2f ms, %d unanswered\n", v.size(),
                bench::Percentile(v, 0.50), bench::Percentile(v, 0.99),
                v.empty() ? 0.f : *std::max_element(v.begin(), v.end()), unanswered);
}

std::uintmax_t LogBytes(const std::filesystem::path& log) {
    std::error_code ec;
    auto n = std::filesystem::file_size(log, ec);
    return ec ? 0 : n;
}

void SlowHeaders(const Options& o, bench::LoadServer& server, Prober& prober) {
    std::printf("slow headers: %d connections, nine bytes each announcing 64 KiB\n", o.stallers);
    std::string nine(9, 'x');
    std::uint32_t word = 0x80000000u | 65536u;
    for (int i = 0; i < 4; ++i)
        nine[i] = static_cast<char>(word >> (8 * i));
    long rss0 = server.StatusKb("VmRSS");
    std::vector<std::unique_ptr<Client>> stallers;
    for (int i = 0; i < o.stallers; ++i) {
        stallers.push_back(std::make_unique<Client>(server.Port()));
        stallers.back()->Send(nine);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long held = server.StatusKb("VmRSS");
    std::this_thread::sleep_for(std::chrono::seconds(std::max(0, o.seconds - 2)));
    int closed = 0;
    for (auto& c : stallers)
        closed += !c->Next(std::chrono::milliseconds(1)).empty() || c->closed;
    std::printf("  server resident   %.1f MB before, %.1f MB while they hold, %.1f MB after %d s (peak %.1f "
                "MB); %d of %d closed by the server\n",
                rss0 / 1024.0, held / 1024.0, server.StatusKb("VmRSS") / 1024.0, o.seconds,
                server.StatusKb("VmHWM") / 1024.0, closed, o.stallers);
    PrintLatency(prober);
}

void BadFrames(const Options& o, bench::LoadServer& server, const std::filesystem::path& log,
               Prober& prober) {
    std::printf("bad frames: one connection sends frames with a wrong CRC for %d s\n", o.seconds);
    auto bad = Frame(TReq_Player_CC());
    bad[4] ^= 0x55;
    std::string batch;
    for (int i = 0; i < 100; ++i)
        batch += bad;
    auto log0 = LogBytes(log);
    Client noisy(server.Port());
    long frames = 0;
    auto end = Clock::now() + std::chrono::seconds(o.seconds);
    while (Clock::now() < end && noisy.Send(batch))
        frames += 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("  sent              %ld bad frames (%s)\n", frames,
                Clock::now() < end ? "the server closed the connection" : "the connection stayed open");
    std::printf("  log growth        %ju bytes\n", LogBytes(log) - log0);
    PrintLatency(prober);
}

void ChatFlood(const Options& o, bench::LoadServer& server, const std::filesystem::path& log,
               Prober& prober) {
    std::printf("chat flood: one player sends lobby chat as fast as it can for %d s; %d players read\n",
                o.seconds, o.readers);
    std::atomic<bool> stop = false;
    std::atomic<long> heard = 0;
    std::atomic<int> readers_closed = 0;
    std::vector<std::thread> readers;
    std::atomic<int> signed_in = 0;
    for (int i = 0; i < o.readers; ++i)
        readers.emplace_back([&, i] {
            Client c(server.Port());
            if (!c.SignIn("reader " + std::to_string(i)))
                return;
            ++signed_in;
            while (!stop && !c.closed)
                heard += c.Next(std::chrono::milliseconds(50)) == "TEvent_Chat_Text";
            readers_closed += c.closed;
        });
    while (signed_in < o.readers)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Client flooder(server.Port());
    flooder.SignIn("flooder");
    flooder.answer_pings = false;
    std::atomic<long> echoes = 0;
    std::thread drain([&] {
        while (!stop && !flooder.closed)
            echoes += flooder.Next(std::chrono::milliseconds(50)) == "TEvent_Chat_Text";
    });
    TReq_Chat_Text line;
    line.Text = "買一送一，快來看看！";
    std::string batch;
    for (int i = 0; i < 100; ++i)
        batch += Frame(line);
    auto log0 = LogBytes(log);
    long sent = 0;
    auto t0 = Clock::now();
    auto end = t0 + std::chrono::seconds(o.seconds);
    while (Clock::now() < end && flooder.Send(batch))
        sent += 100;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    drain.join();
    for (auto& t : readers)
        t.join();
    std::printf("  sent              %ld lines (%.0f a second)%s\n", sent, sent / wall,
                flooder.closed ? ", then the server closed the flooder" : "");
    std::printf("  readers           %.1f lines each on average; %d of %d readers closed by the server\n",
                double(heard) / std::max(1, o.readers), readers_closed.load(), o.readers);
    std::printf("  log growth        %ju bytes\n", LogBytes(log) - log0);
    PrintLatency(prober);
}

} // namespace

int main(int argc, char** argv) {
    auto o = Parse(argc, argv);
    bench::LoadServer::RaiseFileLimit();
    std::signal(SIGPIPE, SIG_IGN);
    auto log =
        std::filesystem::temp_directory_path() / ("tessaro-attack-" + std::to_string(getpid()) + ".log");
    bench::LoadServer server;
    server.LogTo(log);
    server.Start(o.server, o.server_cores, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("tessaro-server under attack: %s, on %zu core(s)\n", o.server.c_str(), o.server_cores.size());
    {
        Prober prober(server.Port());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("quiet:\n");
        PrintLatency(prober);
        SlowHeaders(o, server, prober);
        BadFrames(o, server, log, prober);
        ChatFlood(o, server, log, prober);
    }
    server.Stop();
    if (!std::getenv("KEEP_LOG"))
        std::filesystem::remove(log);
    else
        std::printf("log: %s\n", log.c_str());
    return 0;
}
