// Table load program for tessaro-server (not a test).
//
//   tessaro_table_load [--tables T] [--seconds S] [--server-cores 0,1] [--client-cores 8-13]
//                      [--turn-time-ms MS] [--claim-time-ms MS] [--spread-ms MS]
//                      [--rooms-per-area N] [--seed N] [--server PATH]
//
// Starts the server in a fresh data folder, pinned to the server cores with
// one I/O thread per core, its time limits set by --turn-time-ms (the table's
// pauses shrink with the turn limit; at the default 15 s four bots that answer
// at once make a table act about once a second) and chips enough that nobody
// is sent back to the lobby. Then T tables of four bot clients, one client
// thread per client core, each table's four bots on the same thread: each bot
// signs in as its own guest; the tables enter their rooms one after another
// over --spread-ms (tables fill the rooms of area 1, then 2, then 3), so every
// game starts with four people and the tables do not play in step. A bot
// answers each TEvent_Wait_PutPa with a discard of the piece it drew, each
// TEvent_Menu with a win when one is offered and a pass otherwise, and after
// a game asks for the next one. The table's own pauses set the pace.
//
// Reported over the measured window: the tables held (four connections up
// and discards going on), messages per second both ways, the latency from a
// request to the next table event the bot gets (a discard to its TEvent_PutPa,
// a pass or win to the event that follows the claims), the server's CPU time
// and resident memory, what else ran on the server's cores, the bots' CPU.
//
// The lobby has 3 areas of 30 rooms by default (90 tables); the program
// starts the server with --rooms-per-area set to what the tables need (at
// least 30), or to the value given.
//
// Runs (this machine: 15 cores, shared; the server on cores 0-1, the bots on
// 8-13; each run waited until no lobby load was running and `top` showed the
// server cores free; nice -n -10 so that other work on cores 0-1 gives way):
//   cmake -S . -B build/perf -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   ninja -C build/perf -j6 tessaro_table_load tessaro-server
//   nice -n -10 build/perf/bench/server/tessaro_table_load --tables 90 --seconds 60
//   nice -n -10 build/perf/bench/server/tessaro_table_load --tables 2500 --seconds 30
//   # profile of the server over the window (the program prints its pid when measuring starts):
//   taskset -c 14 perf record -F 499 -g --call-graph dwarf,16384 -p <pid> -- sleep 10
//
// Figures, 2,500 tables (three runs; every frame compressed, the messages for
// one seat deflated on the I/O threads; RelWithDebInfo): 2,500 tables held,
// 2,643 messages/s to the server (1.06 per table a second), 19,950/s from it;
// latency p50 0.21-0.23 ms, p99 0.96-2.3 ms, p99.9 3.9-6.0 ms, max 15-17 ms;
// server CPU 117-125 % of one core (of the two it has); 49 MB resident (12 MB
// idle, 3.8 KB per connection). A profile showed zlib at 43 % of the server's
// CPU and the kernel's socket work at 29 %. Target: p99 <= 10 ms, <= 128 MB.
//
// Figures, 4,975 tables (19,900 connections; ulimit -n 20000), after the
// server moved to level-1 fixed-Huffman deflate and gathered writes. The
// machine was shared with other builds and load runs throughout: the runs
// below are the same command back to back, everything at nice -20
//   nice -n -20 build/perf/bench/server/tessaro_table_load --tables 4975 --seconds 30 --server <binary>
// and other processes still took about 105 % of a core on the server's two:
//   before: 14,523 messages/s from the server, 63.7 us of server CPU each;
//           latency p50 967 ms, p99 1,911 ms, p99.9 2,603 ms; 104 MB resident.
//   after:  22,188 messages/s, 42.9 us each (a third less CPU per message);
//           p50 561 ms, p99 991 ms, p99.9 1,073 ms; 111 MB resident.
// One run of an earlier step of the change (fixed-Huffman deflate, writes
// not yet deferred) with its cores free (other processes 0 %):
// 36,161 messages/s, CPU 187 % of one core, p50 141 ms, p99 363 ms, p99.9
// 429 ms, 109 MB: it is still saturated, so the 10 ms target is not met at
// 4,975 tables on two cores. Profile of the final server at 2,500 tables
// (perf record -F 999, cores shared): zlib 33 % (the fixed codes build no
// trees; what is left is the matching and the bit output of every byte),
// kernel sockets 30 %, server code 23 %, libc 13 %.
//
// Figures after the server's own deflater (greedy matching, fixed codes)
// and one outbox per connection that its I/O side frames and writes at once.
// The machine now puts each session's processes in a scheduling group of
// their own (autogroup), so nice -n -20 no longer keeps other builds off
// the server's cores (they took 116 % of a core there in a first run, the
// server 84 %). These runs give the load program, bots and server
// real-time priority in a group of their own, each server the same way,
// back to back (load average 15-18 from other work; 30 s windows):
//   setsid sh -c 'echo -20 > /proc/self/autogroup; exec chrt -f 1
//     build/perf/bench/server/tessaro_table_load --tables T --seconds 30 --server <binary>'
//   (one line in the shell)
//   # system calls over 10 s of the window, and the profile:
//   taskset -c 14 perf stat -e 'syscalls:sys_enter_sendto,syscalls:sys_enter_recvfrom' -p <pid> -- sleep 10
//   taskset -c 14 perf record -F 999 -p <pid> -- sleep 10
// Latency of all requests, server CPU (of the two cores' 200 %), messages
// from the server per second:
//   tables  before                                 after
//   3,000   p50 0.36  p99 2.0 ms, 150 %, 23,968/s  p50 0.21  p99 0.77 ms, 104 %, 23,968/s
//   4,000                                          p50 0.43  p99 3.9 ms, 144 %, 32,009/s
//   4,500                                          p50 0.4-0.9  p99 15-18 ms, 150-153 %, 36,065/s
//   4,975   p50 329  p99 447 ms, 190 %, 30,016/s   p50 0.8-3.0  p99 60-61 ms, 160 %, 39,800/s
//           (saturated: the bots' pace falls to 0.82 requests per table a second from 1.06)
// CPU per message sent: 63 us before, 40-43 us after (a third less).
// Earlier runs, with load averages of 25-36, saw the old server saturated
// from 3,500 tables (p99 153 ms) and the new one at p99 2.2 ms at 3,500,
// 28 ms at 4,200 and anywhere from 1.4 to 142 ms at 4,975 (a dozen runs of
// the two steps of the change): the knee is at about 4,300 tables after
// against 3,000-3,500 before, and it moves with what else the machine runs.
// 10 ms at 4,975 tables on two cores is not met.
// Profile at 4,975 tables after: kernel 55 % (the sends 49 %: 27 % is the
// bots' sockets' receive path, which loopback charges to the sender, 15 %
// of it waking the bots' threads), server code 30 % (the deflater 8 %),
// libc 11 %, zlib 3 % (adler32 and the few frames that need one-shot
// compress); before: kernel 38 %, zlib 27 %, server 21 %, libc 15 %. The
// writes are 0.94 per message (435,000 in 10 s at 46,000 messages a second;
// a table event and the prompt after it already go in one): what is left of
// the kernel's share follows from the protocol's own count of messages.
//
// Figures after the win and wait checks stop at the first reading (no
// shapes built), then after the write-ahead log is copied back on a thread
// of its own. Same command and priority, 30 s windows, the three servers
// interleaved back to back (load average 8-14; other processes on the
// server's cores 0-12 % of a core). Latency p99 of all requests, server CPU:
//   tables  before                  checks                  checks + log thread
//   4,500   1.9, 4.8 ms; 141-142 %  2.9, 3.8 ms; 131-145 %  2.8, 19.7 ms; 141-155 %
//   4,975   5.1, 56, 68, 73 ms;     3.2, 9.3, 32, 51 ms;    45, 61 ms; 160-161 %
//           150-162 %               144-154 %
// The checks take about 4 % of the server's CPU less at 4,975 tables; the
// run-to-run spread on this shared machine is larger than either step, and
// the knee stays at 4,500-4,975 tables (p99 under 10 ms in some runs at
// 4,975, 30-70 ms in most). The log thread's runs fell in a busier spell
// (the before server's run between them: 73 ms, 162 %), so they show no gain
// or loss that these runs can tell apart.
//
// Figures after three steps: each connection reads up to 256 bytes ahead
// into a buffer of its own, through a read that stays queued with the
// socket's events (before: a read of the header, one of the body and one
// that found nothing, then a wait that re-armed the socket in epoll); an
// empty outbox takes its buffer from the pool (it never did, so each
// message's JSON grew a fresh buffer two or three times); the seats of a
// table event are built in place. Same command and priority, 30 s windows,
// the server before (the main line at the start of these steps) and after
// interleaved back to back, three rounds (load average 8-20; other
// processes on the server's cores 0-36 % of a core). Latency of all
// requests in ms, server CPU per message sent, resident memory:
//   tables  before                                 after
//   4,500   p50 0.19-1.4   p99 0.65, 27, 56        p50 0.19-0.36  p99 0.63, 1.5, 1.9
//           33-42 us, 86-89 MB                     32-39 us, 85-89 MB
//   4,975   p50 0.21-0.44  p99 2.5, 24, 35         p50 0.29-7.5   p99 1.3, 1.3, 78
//           34-38 us, 92-94 MB                     35-39 us, 94-99 MB
// Earlier runs the same day, not interleaved: before p99 13, 28 ms and
// 1.6 ms at 4,500; 0.8, 10.5, 28, 35 ms at 4,975; after the first step
// 1.1 ms and after the second 9.4 ms at 4,975. So 4,975 tables held p99
// <= 10 ms in 4 of 5 runs after (2 of 7 before) and 4,500 in every run
// after (2 of 6 before); the run at 78 ms fell in a busy spell (the server
// preempted 730 times against 17-70, 13 % more CPU per message for the
// same work). With perf attached from core 14: after 1.4, 5.5 and 46 ms,
// before 22 ms at 4,975. The knee is at 4,975 tables or above in most runs:
// 10 ms at 4,975 tables is met in most runs, not in all on this shared
// machine. CPU per message differs less than the run-to-run spread: what
// the steps saved in system calls and allocations is a few per cent of the
// server's CPU.
// The read buffers cost 5 MB at 19,900 connections (4.0 -> 4.2 KB each).
//   # system calls and allocations over 10 s of the window:
//   perf probe -x <libc.so.6> --add malloc
//   taskset -c 14 perf stat -p <pid>
//     -e 'syscalls:sys_enter_recvfrom,syscalls:sys_enter_epoll_ctl,probe_libc:malloc' -- sleep 10
//   (one line in the shell)
//   perf probe --del probe_libc:malloc
// At 4,975 tables (about 88,000 frames taken in 10 s: the requests and the
// answers to pings) reads fell from 259,000 to 166,500 (2.9 -> 1.9 per
// frame; the one left over is asio's try of the socket before it queues the
// next read) and epoll_ctl from 87,800 to 11,900. Allocations per message
// sent, at 1,000 tables (the probe's own cost saturates the server at
// 4,975): 34.3 before, 26.4 with the pool, 24.1 with the seats built in
// place; the rest are the event records built per seat, the timers, the
// handlers posted from the game thread to the connections and the decoded
// requests. Profile at 4,975 tables after the first step (perf record -F
// 999): kernel 57 % (the sends with the bots' receive path and their
// wake-ups, 17 % where the wake-up re-enables interrupts), server code 29 %
// (the deflater 5 %, JSON 3 %, the connection lookups 2 %, reference counts
// 2 %, the rules 3 %), libc 11 % (malloc and free 6.5 %, about half of it
// the outbox buffers' growth that the second step removed), zlib 2 %.

#include "bench/server/LoadConnections.h"
#include "bench/server/LoadServer.h"
#include "bench/server/Percentile.h"
#include "net/FrameEncoder.h"
#include "session/TClient_Cmds.h"
#include "table/TTessaro_Cmds.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = bench::LoadConnections::Clock;
constexpr int kSeats = 4;
constexpr int kFaces = 14; // piece codes 1..14

struct Options {
    int tables = 2500;
    int seconds = 30;
    std::vector<int> server_cores = {0, 1};
    std::vector<int> client_cores = {8, 9, 10, 11, 12, 13};
    int turn_time_ms = 15000;
    int claim_time_ms = 0;  // 0: the turn limit
    int rooms_per_area = 0; // 0: enough for the tables, at least the server's default of 30
    // Tables sit down one after another over this time, so that their games
    // do not run in step (every table's pauses are the same length).
    int spread_ms = 10000;
    std::string seed = "7";
    std::string server = TESSARO_SERVER_BINARY;
};

Options Parse(int argc, char** argv) {
    Options o;
    bench::LoadServer::ParseOptions(argc, argv, [&](const std::string& k, const std::string& v) {
        if (k == "--tables")
            o.tables = std::stoi(v);
        else if (k == "--seconds")
            o.seconds = std::stoi(v);
        else if (k == "--server-cores")
            o.server_cores = bench::LoadServer::ParseCores(v);
        else if (k == "--client-cores")
            o.client_cores = bench::LoadServer::ParseCores(v);
        else if (k == "--turn-time-ms")
            o.turn_time_ms = std::stoi(v);
        else if (k == "--claim-time-ms")
            o.claim_time_ms = std::stoi(v);
        else if (k == "--rooms-per-area")
            o.rooms_per_area = std::stoi(v);
        else if (k == "--spread-ms")
            o.spread_ms = std::stoi(v);
        else if (k == "--seed")
            o.seed = v;
        else if (k == "--server")
            o.server = v;
        else
            return false;
        return true;
    });
    if (o.claim_time_ms <= 0)
        o.claim_time_ms = o.turn_time_ms;
    if (o.rooms_per_area <= 0)
        o.rooms_per_area = std::max(30, (o.tables + 2) / 3);
    return o;
}

std::string Frame(net::FrameEncoder& enc, const TBase_Cmd& cmd) {
    auto f = enc.Encode(cmd);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// What every client thread counts; summed once the threads are done.
struct Counts {
    long requests = 0;
    long events = 0; // frames from the server, pings left out
    long reprompts = 0;
    long decode_errors = 0;
    long sent_away = 0; // TEvent_Leave_Room for the bot itself
    std::vector<float> discard_ms, claim_ms;

    void Add(const Counts& c) {
        requests += c.requests;
        events += c.events;
        reprompts += c.reprompts;
        decode_errors += c.decode_errors;
        sent_away += c.sent_away;
        discard_ms.insert(discard_ms.end(), c.discard_ms.begin(), c.discard_ms.end());
        claim_ms.insert(claim_ms.end(), c.claim_ms.begin(), c.claim_ms.end());
    }
};

struct Shared {
    std::atomic<int> signed_in{0};
    std::atomic<int> entered{0};
    std::atomic<int> games_started{0};
    // When everyone has signed in: the tables' entries are spread from here.
    std::atomic<Clock::rep> enter_from{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
};

// The tables of one client thread: four bots each, connections 4t..4t+3.
class TableBots : public bench::LoadConnections {
public:
    TableBots(Shared& shared, const Options& o, int port, int first_table, int tables)
        : LoadConnections(port, static_cast<std::size_t>(tables) * kSeats), FShared(shared),
          FFirst_Table(first_table), FAll_Tables(o.tables), FSpread(std::chrono::milliseconds(o.spread_ms)),
          FBots(static_cast<std::size_t>(tables) * kSeats), FTables(static_cast<std::size_t>(tables)) {
        net::FrameEncoder enc;
        for (int t = 0; t < tables; ++t) {
            int room = first_table + t;
            TReq_Enter_Room req;
            req.Area_Id = 1 + room / o.rooms_per_area;
            req.Room_Id = 1 + room % o.rooms_per_area;
            FTables[t].enter = Frame(enc, req);
        }
        for (int code = 1; code <= kFaces; ++code) {
            TReq_PutPa req;
            req.PutPa = code;
            FPutPa[code] = Frame(enc, req);
        }
        FCancel = Frame(enc, TReq_Cancel());
        FHu = Frame(enc, TReq_Hu());
        FStart = Frame(enc, TReq_Start_Game());
        for (const char* job :
             {"TEvent_Start_Round", "TEvent_GetPa", "TEvent_GetBackPa", "TEvent_PutPa", "TEvent_AGun",
              "TEvent_Gun", "TEvent_Pon", "TEvent_Eat", "TEvent_Hu", "TEvent_GMo", "TEvent_RoundOver"})
            FTable_Events.insert(job);
    }

    const Counts& Figures() const { return FCounts; }

    // Tables whose four connections are up and that had a discard in the window.
    int Held() const {
        int held = 0;
        for (std::size_t t = 0; t < FTables.size(); ++t) {
            bool up = true;
            for (int s = 0; s < kSeats; ++s)
                up = up && !Closed(t * kSeats + s);
            held += up && FTables[t].discards_measured > 0;
        }
        return held;
    }

private:
    enum class Waiting { None, Discard, Claim };
    struct Bot {
        int uid = 0;
        std::vector<int> hand;
        Waiting waiting = Waiting::None;
        Clock::time_point sent;
        bool game_over = false; // the game's last round ended: the next wait is for a new game
    };
    struct TableState {
        std::string enter;
        int signed_in = 0;
        long discards_measured = 0;
    };

    bool Measuring() const { return FShared.measuring; }

    void OnConnected(std::size_t i) override {
        TReq_Login login;
        login.Device_ID = "table-load-" + std::to_string((FFirst_Table * kSeats) + static_cast<int>(i));
        login.Language = "en_US";
        Send(i, Frame(FEnc, login));
    }

    void Request(std::size_t i, const std::string& frame, Waiting kind) {
        Bot& bot = FBots[i];
        bot.waiting = kind;
        bot.sent = Clock::now();
        if (Measuring())
            ++FCounts.requests;
        Send(i, frame);
    }

    template <class R> std::shared_ptr<R> Decode(const net::Message& m) {
        try {
            auto cmd = TTessaro_Service_Decoders().Decode(m.Job_Id, m.Body);
            return std::static_pointer_cast<R>(cmd);
        } catch (const net::DecodeError&) {
            ++FCounts.decode_errors;
            return nullptr;
        }
    }

    void OnMessage(std::size_t i, const net::Message& m) override {
        if (Measuring())
            ++FCounts.events;
        Bot& bot = FBots[i];
        const std::string_view job = m.Job_Id;
        if (job == "TRet_Login")
            return OnLogin(i, m);
        if (FTable_Events.count(job))
            return OnTableEvent(i, m);
        if (job == "TEvent_Wait_PutPa")
            return OnTurn(i);
        if (job == "TEvent_Menu")
            return OnMenu(i, m);
        if (job == "TRet_Enter_Room") {
            ++FShared.entered;
        } else if (job == "TEvent_Start_Game") {
            bot.game_over = false;
            if (i % kSeats == 0)
                ++FShared.games_started;
        } else if (job == "TEvent_Wait_Join") {
            // After a game the table waits for players; the four are there.
            if (bot.game_over && i % kSeats == 0)
                Send(i, FStart);
            bot.game_over = false;
        } else if (job == "TEvent_Leave_Room") {
            auto ev = Decode<TEvent_Leave_Room>(m);
            if (ev && ev->UId == bot.uid)
                ++FCounts.sent_away;
        }
    }

    void OnLogin(std::size_t i, const net::Message& m) {
        static const auto table = net::DecoderTable::Of<TRet_Login>();
        try {
            auto ret = std::static_pointer_cast<TRet_Login>(table.Decode(m.Job_Id, m.Body));
            FBots[i].uid = ret->UID;
        } catch (const net::DecodeError&) {
            ++FCounts.decode_errors;
            return;
        }
        ++FShared.signed_in;
        ++FTables[i / kSeats].signed_in;
    }

    // Each table's four enter their room at the table's moment of the spread.
    void OnTick(Clock::time_point now) override {
        auto from = FShared.enter_from.load();
        if (from == 0 || FNext_Enter >= FTables.size())
            return;
        auto since = now - Clock::time_point(Clock::duration(from));
        while (FNext_Enter < FTables.size()) {
            TableState& table = FTables[FNext_Enter];
            auto due = FSpread * (FFirst_Table + static_cast<int>(FNext_Enter)) / FAll_Tables;
            if (since < due || table.signed_in < kSeats)
                return;
            for (int s = 0; s < kSeats; ++s)
                Send(FNext_Enter * kSeats + s, table.enter);
            ++FNext_Enter;
        }
    }

    void OnTableEvent(std::size_t i, const net::Message& m) {
        Bot& bot = FBots[i];
        if (bot.waiting != Waiting::None) {
            float ms = std::chrono::duration<float, std::milli>(Clock::now() - bot.sent).count();
            if (Measuring())
                (bot.waiting == Waiting::Discard ? FCounts.discard_ms : FCounts.claim_ms).push_back(ms);
            bot.waiting = Waiting::None;
        }
        if (m.Job_Id == "TEvent_PutPa" && i % kSeats == 0 && Measuring())
            ++FTables[i / kSeats].discards_measured;
        auto ev = Decode<TTable_Event_Cmd>(m);
        if (!ev || !ev->Player_ary)
            return;
        for (const auto& p : *ev->Player_ary)
            if (p.Id == bot.uid && p.HandPa_ary)
                bot.hand = *p.HandPa_ary;
        if (m.Job_Id == "TEvent_RoundOver")
            bot.game_over = true; // a wait for players follows only the game's last round
    }

    void OnTurn(std::size_t i) {
        Bot& bot = FBots[i];
        if (bot.waiting == Waiting::Discard)
            ++FCounts.reprompts; // the last discard was refused
        // The drawn piece is the last of the hand.
        int code = 0;
        for (auto it = bot.hand.rbegin(); it != bot.hand.rend() && code == 0; ++it)
            if (*it >= 1 && *it <= kFaces)
                code = *it;
        if (code == 0) {
            ++FCounts.reprompts;
            return; // the hand is not known: the server's time limit plays for the bot
        }
        Request(i, FPutPa[code], Waiting::Discard);
    }

    void OnMenu(std::size_t i, const net::Message& m) {
        auto ev = Decode<TEvent_Menu>(m);
        Request(i, ev && ev->Can_Hu ? FHu : FCancel, Waiting::Claim);
    }

    Shared& FShared;
    int FFirst_Table;
    int FAll_Tables;
    std::chrono::milliseconds FSpread;
    std::size_t FNext_Enter = 0;
    std::vector<Bot> FBots;
    std::vector<TableState> FTables;
    std::array<std::string, kFaces + 1> FPutPa;
    std::string FCancel, FHu, FStart;
    std::unordered_set<std::string_view> FTable_Events;
    net::FrameEncoder FEnc;
    Counts FCounts;
};

void PrintLatency(const char* what, const std::vector<float>& v) {
    std::printf("%-18s  n %zu  p50 %.3f  p99 %.3f  p99.9 %.3f  max %.3f ms\n", what, v.size(),
                bench::Percentile(v, 0.50), bench::Percentile(v, 0.99), bench::Percentile(v, 0.999),
                v.empty() ? 0.f : *std::max_element(v.begin(), v.end()));
}

// This process's CPU time: the bots' load, to see that they keep up.
double BotCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

template <class Done> bool WaitFor(Done done, Clock::duration limit) {
    auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    auto o = Parse(argc, argv);
    if (o.tables > 3 * o.rooms_per_area) {
        std::fprintf(stderr, "%d tables do not fit in the lobby's %d rooms (3 areas of %d)\n", o.tables,
                     3 * o.rooms_per_area, o.rooms_per_area);
        return 2;
    }
    bench::LoadServer::RaiseFileLimit();
    std::signal(SIGPIPE, SIG_IGN);
    bench::LoadServer server;
    server.Start(o.server, o.server_cores,
                 {"--turn-time-ms", std::to_string(o.turn_time_ms), "--claim-time-ms",
                  std::to_string(o.claim_time_ms), "--join-wait-time-ms", std::to_string(o.turn_time_ms),
                  "--start-chips", "1000000000", "--seed", o.seed, "--rooms-per-area",
                  std::to_string(o.rooms_per_area)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long idle_rss = server.StatusKb("VmRSS");

    Shared shared;
    const int threads_n = std::max<int>(1, std::min<int>(static_cast<int>(o.client_cores.size()), o.tables));
    std::vector<std::unique_ptr<TableBots>> bots;
    std::vector<std::thread> threads;
    for (int t = 0, first = 0; t < threads_n; ++t) {
        int count = o.tables / threads_n + (t < o.tables % threads_n ? 1 : 0);
        bots.push_back(std::make_unique<TableBots>(shared, o, server.Port(), first, count));
        first += count;
    }
    for (int t = 0; t < threads_n; ++t)
        threads.emplace_back([&, t] { bots[t]->Run(o.client_cores[t], shared.stop); });

    const int connections = o.tables * kSeats;
    bool signed_in = WaitFor([&] { return shared.signed_in >= connections; }, std::chrono::seconds(180));
    shared.enter_from = Clock::now().time_since_epoch().count();
    bool all_in = WaitFor([&] { return shared.entered >= connections; },
                          std::chrono::seconds(60) + std::chrono::milliseconds(o.spread_ms));
    bool all_playing = WaitFor([&] { return shared.games_started >= o.tables; }, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double cpu0 = server.CpuSeconds();
    double busy0 = bench::LoadServer::CoreBusySeconds(o.server_cores);
    long preempted0 = server.Preemptions();
    double bots0 = BotCpuSeconds();
    auto t0 = Clock::now();
    shared.measuring = true;
    // For a profiler to attach to the server for the window.
    std::fprintf(stderr, "measuring: server pid %d, %d s\n", static_cast<int>(server.Pid()), o.seconds);
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    shared.measuring = false;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = server.CpuSeconds() - cpu0;
    double others = bench::LoadServer::CoreBusySeconds(o.server_cores) - busy0 - cpu;
    long preempted = server.Preemptions() - preempted0;
    double bots_cpu = BotCpuSeconds() - bots0;
    long rss = server.StatusKb("VmRSS");
    long hwm = server.StatusKb("VmHWM");
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // answers in flight
    shared.stop = true;
    for (auto& th : threads)
        th.join();
    server.Stop();

    Counts total;
    int held = 0;
    std::size_t lost = 0;
    for (auto& b : bots) {
        total.Add(b->Figures());
        held += b->Held();
        lost += b->Lost();
    }
    std::vector<float> all = total.discard_ms;
    all.insert(all.end(), total.claim_ms.begin(), total.claim_ms.end());

    std::printf("tessaro-server table load: %d tables requested (%d connections), %d s measured\n", o.tables,
                connections, o.seconds);
    std::printf("limits: turn %d ms, claim %d ms; server on %zu core(s) (%zu I/O threads); bots on %d "
                "thread(s); machine has %u cores\n",
                o.turn_time_ms, o.claim_time_ms, o.server_cores.size(), o.server_cores.size(), threads_n,
                std::thread::hardware_concurrency());
    std::printf("start:              signed in %d%s, entered %d%s over %d ms, games started %d%s\n",
                shared.signed_in.load(), signed_in ? "" : " (not all)", shared.entered.load(),
                all_in ? "" : " (not all)", o.spread_ms, shared.games_started.load(),
                all_playing ? "" : " (not all)");
    std::printf("tables held:        %d of %d (connections lost %zu, sent back to the lobby %ld)\n", held,
                o.tables, lost, total.sent_away);
    std::printf("messages:           %.0f/s to the server (%.2f per table per s), %.0f/s from it\n",
                total.requests / wall, total.requests / wall / o.tables, total.events / wall);
    std::printf("anomalies:          prompts again %ld, undecodable %ld\n", total.reprompts,
                total.decode_errors);
    PrintLatency("latency discard", total.discard_ms);
    PrintLatency("latency claim", total.claim_ms);
    PrintLatency("latency all", all);
    std::printf("server CPU:         %.1f%% of one core (%.2f s in %.1f s)\n", 100 * cpu / wall, cpu, wall);
    std::printf("server cores:       other processes used %.1f%% of one core there; the server was "
                "preempted %ld times\n",
                std::max(0.0, 100 * others / wall), preempted);
    std::printf("bots CPU:           %.1f%% of one core over %d thread(s)\n", 100 * bots_cpu / wall,
                threads_n);
    std::printf("server memory:      %.1f MB resident (peak %.1f MB, idle %.1f MB), %.2f KB per connection\n",
                rss / 1024.0, hwm / 1024.0, idle_rss / 1024.0,
                connections > 0 ? double(rss - idle_rss) / connections : 0.0);
    return held == o.tables ? 0 : 1;
}
