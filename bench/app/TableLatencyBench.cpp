// The table against a real development server on loopback, as a guest
// plays it: sign in, the new players' area, the first free room, start with
// three computer players, then a tap on a hand piece on every own turn of
// the round. The scenes run headless (logic only) with frames back to back
// on the wall clock, as bench_app_signin does, so the figures are the
// client's and the server's work, the round trips and the design's own
// pauses, without a display's frame pacing.
//   room          the tap of the room's join button to its waiting window's start button shown
//                 (the scene's 0.5 s fade out and in are in it)
//   first piece   the tap of start to the first piece of the own hand shown (the server's deal
//                 and the design's dice and deal sequence are in it)
//   discard       the tap of a hand piece on the own turn to the server's TEvent_PutPa arriving
//
//   taskset -c 11-14 build/bench/app/bench_app_table_latency 5
//
// Figures (15-core shared AMD EPYC VM, load average 29-32 from other
// builds, RelWithDebInfo; the server shares the four cores), 5 games:
//   room        runs  5  min  502.8  median  502.9  max  507.0 ms
//   first piece runs  5  min 2133.9  median 2134.0  max 2138.2 ms
//   discard     runs  9  min    0.5  median    2.5  max    6.7 ms
// (2 own turns were not counted: a claim menu took the tap.) The room is
// the fade; the first piece is the design's dice and deal pauses at these
// time limits; a discard's round trip is a few milliseconds.

#include "app/Game_Windows.h"
#include "app/ScenePath.h"
#include "bench/app/Dev_Server.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "shell/TLogin_Window.h"
#include "table/TService_Clients.h"
#include "table/TTessaro_Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench_app::Clock;
using bench_app::Ms;
using bench_app::Report;
using bench_app::Run_Until;
using engine::headless::Headless;
namespace fs = std::filesystem;

// The debug log's lines (from any thread) with the time each came.
class Log_Watch {
public:
    Log_Watch() {
        engine::Debug::SetSink([this](std::string_view line) {
            std::lock_guard lock(FMutex);
            FLines.emplace_back(Clock::now(), std::string(line));
        });
    }
    ~Log_Watch() { engine::Debug::SetSink({}); }

    // Where the next line will go: a mark to look from.
    std::size_t Mark() {
        std::lock_guard lock(FMutex);
        return FLines.size();
    }
    // When the first line from `from` on holding `text` came, if one did.
    std::optional<Clock::time_point> Seen(std::size_t from, const std::string& text) {
        std::lock_guard lock(FMutex);
        for (std::size_t i = from; i < FLines.size(); ++i)
            if (FLines[i].second.find(text) != std::string::npos)
                return FLines[i].first;
        return std::nullopt;
    }

private:
    std::mutex FMutex;
    std::vector<std::pair<Clock::time_point, std::string>> FLines;
};

engine::GameObject* Active(const char* path) {
    auto found = app::ScenePath::Find_Active(path);
    return found.empty() ? nullptr : found.front();
}

// Frames until the object is on the screen, then `settle` seconds more (a
// window still scaling in would take the tap elsewhere); none after 20 s.
engine::GameObject* Wait_Active(const char* path, double settle = 0) {
    engine::GameObject* found = nullptr;
    if (!Run_Until([&] { return (found = Active(path)) != nullptr; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "%s did not show\n", path);
        return nullptr;
    }
    const auto until = Clock::now() + std::chrono::duration<double>(settle);
    Run_Until([&] { return Clock::now() >= until; });
    return Active(path);
}

struct Figures {
    std::vector<double> room, first_piece, discard;
    int missed = 0; // own turns whose tap was not a discard
};

// One guest's game up to its round over (or 90 s); false when it never got to the table.
bool Play(const fs::path& folder, int port, int run, Log_Watch& log, Figures& figures) {
    bench_app::Open_Title(folder, port,
                          "BENCH-TABLE-" + std::to_string(::getpid()) + "-" + std::to_string(run), [] {
                              app::Game_Windows::Register();
                              TTessaro_Scene::Register();
                          });
    engine::GameObject* guest = Wait_Active("Canvas/TLogin_Window/*/GuestPlay_Button", 0.6);
    if (!guest || !Headless::Click(guest))
        return false;
    engine::GameObject* area = Wait_Active("Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button", 1.2);
    if (!area || !Headless::Click(area))
        return false;
    engine::GameObject* join = Wait_Active("Canvas/TTitle_Window/TRoom_Plane/Join_Button", 0.6);
    if (!join || !Headless::Click(join))
        return false;
    const auto joined = Clock::now();
    engine::GameObject* start = Wait_Active("Canvas/TWait_Join_Window/*/*/Start_Button");
    if (!start)
        return false;
    figures.room.push_back(Ms(Clock::now() - joined));
    Run_Until([until = Clock::now() + std::chrono::milliseconds(600)] { return Clock::now() >= until; });
    if (!Headless::Click(Active("Canvas/TWait_Join_Window/*/*/Start_Button")))
        return false;
    const auto started = Clock::now();
    if (!Wait_Active("Canvas/HandPa_Player0/Pa (0)"))
        return false;
    figures.first_piece.push_back(Ms(Clock::now() - started));

    const std::size_t round = log.Mark();
    const auto give_up = Clock::now() + std::chrono::seconds(90);
    std::size_t from = round;
    while (!log.Seen(round, "TEvent_RoundOver") && Clock::now() < give_up) {
        Run_Until(
            [&] { return log.Seen(from, "Next:Event_Want_PutPa") || log.Seen(round, "TEvent_RoundOver"); },
            std::chrono::seconds(30));
        if (log.Seen(round, "TEvent_RoundOver") || !log.Seen(from, "Next:Event_Want_PutPa"))
            break;
        Run_Until([until = Clock::now() + std::chrono::milliseconds(100)] { return Clock::now() >= until; });
        const auto pieces = app::ScenePath::Find_Active("Canvas/HandPa_Player0/*");
        if (pieces.empty())
            break;
        from = log.Mark();
        const auto tap = Clock::now();
        Headless::Click(pieces.back()); // the drawn piece, which sits apart at the end
        Run_Until([&] { return log.Seen(from, "Rcv:TTessaro_Service  TEvent_PutPa").has_value(); },
                  std::chrono::seconds(5));
        // Only a tap the client sent as a discard counts (a menu in the way
        // leaves the turn to the server's time-out).
        auto sent = log.Seen(from, "Req:TReq_PutPa");
        auto reply = log.Seen(from, "Rcv:TTessaro_Service  TEvent_PutPa");
        if (sent && reply && *sent <= *reply)
            figures.discard.push_back(Ms(*reply - tap));
        else
            ++figures.missed;
        from = log.Mark();
    }
    TClient::Instance().Discount_Server();
    Headless::Step();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path root = fs::temp_directory_path() / ("tessaro-table-latency-" + std::to_string(::getpid()));
    int code = 0;
    TService_Clients::Register();
    Log_Watch log;
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        // A server of its own for each game (another deal each), so its first room is free.
        // Short time limits shorten the table's pauses in proportion; the
        // guest taps well within its turn.
        bench_app::Server server(
            root / ("server" + std::to_string(i)),
            {"--seed", std::to_string(8 + i), "--turn-time-ms", "4000", "--claim-time-ms", "1000"});
        if (server.port <= 0) {
            std::fprintf(stderr, "the development server did not start\n");
            return 1;
        }
        if (!Play(root / "client", server.port, i, log, figures)) {
            std::fprintf(stderr, "run %d did not get to the table\n", i);
            code = 1;
        }
    }
    Headless::Reset();
    Report("room", figures.room);
    Report("first piece", figures.first_piece);
    Report("discard", figures.discard);
    std::printf("(%d own turns whose tap sent no discard)\n", figures.missed);
    fs::remove_all(root);
    return code;
}
