// What the client costs while its screen stands still: the tessaro program
// in a window on the title scene, after its start-up, measured from the
// kernel's account of its CPU time (/proc/PID/stat, user and system) over
// SECONDS, as a percentage of one core. Two screens:
//   sign-in  the title scene as it starts (the sign-in window, no server);
//   lobby    a guest signed in on a development server of its own: the lobby
//            with its news strip, which blinks for 3 s every 10 s;
//   table    that guest at a table of the new players' area, waiting for
//            others to sit down.
// The window needs a display: the one in DISPLAY, else an Xvfb started here
// (whose own CPU, the cost of showing the frames, is reported beside it).
// SDL's offscreen and dummy drivers are no help: the client draws offscreen
// under them, as with --headless.
//
//   bench_app_idle [SECONDS] [extra tessaro arguments...]
//
// Stops with an error when /proc cannot be read, the program does not get
// to its screen, or it finds no assets.
//
// Figures (15-core shared AMD EPYC VM, Debian 12, the bench's own Xvfb,
// SDL's software renderer, RelWithDebInfo; the machine was loaded by other
// builds, load average 17-39, which inflates every figure), 20 s a screen:
//   taskset -c 11-14 build/bench/app/bench_app_idle 20
// Before, every frame drawn and shown at 60 a second (two runs):
//   sign-in  client 39.9 / 46.6 % of one core, X server 2.2 / 2.6 %
//   lobby    client 41.9 / 57.9 % of one core, X server 1.8 / 2.9 %
// After, a frame drawn only when it differs from the one shown (two runs):
//   sign-in  client  0.9 /  0.9 % of one core, X server 0.0 %  (1 frame drawn of about 1380)
//   lobby    client  2.6 /  2.6 % of one core, X server 0.0 %  (149 drawn of 1384: the start-up's
//            scale-in and count-ups, then the news line's blink, 13 changes in every 10 s)
//   table    client 25.4 % of one core, X server 1.6 %  (1152 drawn of 1477: the waiting
//            window's timer bar drains all the time)
// After, frames that change no whole pixel left out while things move, on a
// main that has since changed the lobby (three runs, load average 14-37):
//   sign-in  client  0.9 %, X server 0.0 %  (1 drawn of about 1380)
//   lobby    client  4.3-4.8 %, X server 0.1 %  (about 165 drawn of 1350): after the
//            first 3 s (100 frames of tiles sliding in and count-ups) only real
//            changes are drawn: 12 in each 3 s blink of the news line, the line's
//            change every 10 s, and about 23 when the talk button's hint shows;
//            each costs a whole frame (about 18 ms on the loaded machine)
//   table    client 25.3-25.9 %, X server 1.3-1.6 %  (about 1130 drawn of 1460): the
//            waiting window's bar is 560 pixels drained in the server's 15 s
//            wait, about 37 pixels a second, so most frames show a new pixel

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "bench_app_idle: %s\n", message.c_str());
    std::exit(1);
}

struct Child {
    pid_t pid = -1;
    int input = -1; // the child's standard input, when piped
};

// Runs args[0] with its output (both streams) into `log`.
Child Spawn(const std::vector<std::string>& args, const std::filesystem::path& log, bool pipe_input,
            int keep_fd = -1) {
    int in[2] = {-1, -1};
    if (pipe_input && ::pipe(in) != 0) {
        Fail("no pipe");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        Fail("cannot fork");
    }
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (pipe_input) {
            ::dup2(in[0], 0);
            ::close(in[1]);
        }
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keep_fd) {
                ::close(fd);
            }
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    Child child{pid, -1};
    if (pipe_input) {
        ::close(in[0]);
        child.input = in[1];
    }
    return child;
}

// Script commands for the program (it reads them from its standard input).
void Send(const Child& child, const std::string& script) {
    if (::write(child.input, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
        Fail("cannot write the script");
    }
}

void Stop(Child& child) {
    if (child.pid > 0) {
        ::kill(child.pid, SIGTERM);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        child.pid = -1;
    }
    if (child.input >= 0) {
        ::close(child.input);
        child.input = -1;
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the log has `needle` (after `from`); its position past it.
std::size_t WaitFor(const std::filesystem::path& log, const std::string& needle, double seconds,
                    const Child& child, std::size_t from = 0) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const std::string text = ReadFile(log);
        if (text.find("NO ASSETS FOLDER FOUND") != std::string::npos) {
            Fail("the program found no assets folder; build the assets or set TESSARO_ASSETS");
        }
        if (auto at = text.find(needle, from); at != std::string::npos) {
            return at + needle.size();
        }
        int status = 0;
        if (child.pid > 0 && ::waitpid(child.pid, &status, WNOHANG) == child.pid) {
            Fail(log.filename().string() + ": the program ended before \"" + needle + "\":\n" + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Fail(log.filename().string() + ": no \"" + needle + "\" after " + std::to_string(seconds) + " s:\n" +
         ReadFile(log));
}

// The process's CPU time (user and system) in seconds.
double CpuSeconds(pid_t pid) {
    const std::filesystem::path file = "/proc/" + std::to_string(pid) + "/stat";
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        Fail("cannot read " + file.string() + ": " + std::strerror(errno));
    }
    // The fields after the command name in parentheses (which may hold spaces).
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        Fail("unexpected " + file.string() + ": " + line);
    }
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> f;
    for (std::string v; fields >> v;) {
        f.push_back(v);
    }
    // state is field 3 of the file; utime and stime are fields 14 and 15.
    if (f.size() < 13) {
        Fail("unexpected " + file.string() + ": " + line);
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0) {
        Fail("no clock ticks per second");
    }
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(ticks);
}

// An X server of our own on a free display; its display name.
std::string StartXvfb(Child& xvfb, const std::filesystem::path& dir) {
    int fds[2];
    if (::pipe(fds) != 0) {
        Fail("no pipe");
    }
    xvfb = Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
        dir / "xvfb.log", false, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        Fail("Xvfb did not start (package xvfb):\n" + ReadFile(dir / "xvfb.log"));
    }
    return ":" + number;
}

struct Figure {
    double client = 0;
    std::optional<double> server;
    std::string frames;
};

Figure Measure(const Child& client, const Child* xserver, double seconds) {
    const double c0 = CpuSeconds(client.pid);
    const double x0 = xserver ? CpuSeconds(xserver->pid) : 0;
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double c1 = CpuSeconds(client.pid);
    const double x1 = xserver ? CpuSeconds(xserver->pid) : 0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    Figure f;
    f.client = 100 * (c1 - c0) / wall;
    if (xserver) {
        f.server = 100 * (x1 - x0) / wall;
    }
    return f;
}

// The program's own count of frames, from its last report line.
std::string FramesLine(const std::filesystem::path& log) {
    const std::string text = ReadFile(log);
    const auto at = text.rfind("Frames: ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

void Print(const char* screen, const Figure& f) {
    std::printf("%-8s client %5.1f %% of one core", screen, f.client);
    if (f.server) {
        std::printf(", X server %5.1f %%", *f.server);
    }
    std::printf("   (%s)\n", f.frames.c_str());
    std::fflush(stdout);
}

// The development server on free ports; the arguments that point the client at it.
std::vector<std::string> StartServer(Child& server, const std::filesystem::path& dir) {
    const std::filesystem::path log = dir / "server.log";
    server =
        Spawn({TESSARO_SERVER, "--data-dir", (dir / "server").string(), "--port", "0", "--upload-port", "0"},
              log, false);
    const std::size_t at = WaitFor(log, " (game)", 20, server);
    const std::string text = ReadFile(log);
    const auto port_of = [&](std::size_t end) {
        const auto colon = text.rfind(':', end);
        return text.substr(colon + 1, text.find_first_not_of("0123456789", colon + 1) - colon - 1);
    };
    const std::string port = port_of(at - std::strlen(" (game)"));
    const std::size_t upload_at = text.find(" (uploads");
    if (upload_at == std::string::npos) {
        Fail("the server did not name its upload port:\n" + text);
    }
    return {"--host",        "127.0.0.1",        "--port",    port,
            "--upload-port", port_of(upload_at), "--ca-file", (dir / "server/tls/ca.pem").string()};
}

// Long enough for the windows' scale-in and the figures' count-up.
constexpr double kSettle = 4;

// One screen: the program brought there by `script` (its last command a
// dump, whose line says it is done), left alone kSettle s, then measured.
void MeasureScreen(const char* screen, const std::vector<std::string>& args, const std::string& script,
                   const std::filesystem::path& dir, const Child* xserver, double seconds) {
    const std::filesystem::path log = dir / (std::string(screen) + ".log");
    Child client = Spawn(args, log, true);
    Send(client, script);
    WaitFor(log, "dump: {", 60, client);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
    Figure f = Measure(client, xserver, seconds);
    Stop(client);
    f.frames = FramesLine(log);
    Print(screen, f);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    std::vector<std::string> extra;
    for (int i = 2; i < argc; ++i) {
        extra.emplace_back(argv[i]);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessaro-idle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    Child xvfb;
    if (!std::getenv("DISPLAY")) {
        ::setenv("DISPLAY", StartXvfb(xvfb, dir).c_str(), 1);
    }
    const Child* xserver = xvfb.pid > 0 ? &xvfb : nullptr;
    const auto client_args = [&](const std::string& data) {
        std::vector<std::string> args{TESSARO_APP, "--data-dir", (dir / data).string(), "--script", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const std::string sign_in = "wait-active Canvas/TLogin_Window/*/GuestPlay_Button 30\n";
    MeasureScreen("sign-in", client_args("sign-in"), sign_in + "dump Canvas/TLogin_Window\n", dir, xserver,
                  seconds);

    Child server;
    const auto at_server = StartServer(server, dir);
    const auto served = [&](const std::string& data) {
        auto args = client_args(data);
        args.insert(args.end(), at_server.begin(), at_server.end());
        return args;
    };
    MeasureScreen("lobby", served("lobby"),
                  sign_in + "tap Canvas/TLogin_Window/*/GuestPlay_Button\n"
                            "wait-active Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button 30\n"
                            "dump Canvas/TTitle_Window/TLobby_Plane\n",
                  dir, xserver, seconds);
    MeasureScreen("table", served("table"),
                  sign_in + "tap Canvas/TLogin_Window/*/GuestPlay_Button\n"
                            "wait-active Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button 30\n"
                            "wait 1.2\n"
                            "tap Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button\n"
                            "wait-active Canvas/TTitle_Window/TRoom_Plane/Room_Group/Room_Button0 30\n"
                            "tap Canvas/TTitle_Window/TRoom_Plane/Join_Button\n"
                            "wait-active Canvas/TWait_Join_Window/*/*/Start_Button 30\n"
                            "dump Canvas/TWait_Join_Window\n",
                  dir, xserver, seconds);
    Stop(server);
    Stop(xvfb);
    std::filesystem::remove_all(dir);
    return 0;
}
