// Start-up of the tessaro program to its first drawn frame and its resident
// memory, over repeated runs: offscreen (--headless) always, in a window when
// DISPLAY is set. The program reports the first frame itself ("First frame
// drawn after N ms", from its own start); the peak resident size is the
// kernel's (wait4).
//
//   bench_app_startup [RUNS] [extra tessaro arguments...]
//   bench_app_startup RUNS --program FILE [its arguments...]
//
// The second form runs another program the same way (its arguments first,
// then the client's --data-dir, --frames 1 and --headless, which it may
// ignore) and reads the same line from it: the compass's bare SDL2 program.
//
// A run of the program that finds no assets stops the benchmark with an
// error. The figures in README.md beside this file come from:
//   taskset -c 11-14 build/sdl/bench/app/bench_app_startup 20
//
// The title scene's first frame (login window over the lobby's backdrop),
// 15-core shared AMD EPYC VM at a load average of 30-39 from other builds:
//   before  median 122.8-125.4 ms (min 76, max 152-202), peak RSS 36.8 MB
//   after   median 93.2 ms (min 67, max 159), peak RSS 36.9 MB
// The profile (perf record -g of `tessaro --headless --frames 1`) put the
// decode of the 2560 x 1440 backdrop, made smaller to the canvas while its
// rows are read, on the first frame's critical path: the same program
// without that file drew its first frame in a median of 72 ms. The art's
// palette files are now summed from their palette indices (no RGBA copy of
// each row, one pass over the row); the same runs interleaved with the
// program before the change (20 each): median 129 -> 107 ms, min 74 -> 66 ms.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double first_frame_ms = -1;
    long max_rss_kb = 0;
    int code = -1;
};

Sample RunOnce(const std::vector<std::string>& args) {
    int out[2];
    Sample s;
    if (::pipe(out) != 0) {
        return s;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        s.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        s.max_rss_kb = usage.ru_maxrss;
    }
    const std::string key = "First frame drawn after ";
    if (auto at = text.find(key); at != std::string::npos) {
        s.first_frame_ms = std::atof(text.c_str() + at + key.size());
    }
    if (s.code != 0 || s.first_frame_ms < 0) {
        std::fprintf(stderr, "run failed (%d):\n%s\n", s.code, text.c_str());
    }
    // A start without the art draws stand-ins: its figures measure nothing.
    if (text.find("NO ASSETS FOLDER FOUND") != std::string::npos) {
        std::fprintf(stderr,
                     "the program found no assets folder; build the assets or set TESSARO_ASSETS:\n%s\n",
                     text.c_str());
        std::exit(1);
    }
    return s;
}

void Report(const char* what, std::vector<Sample> samples) {
    if (samples.empty()) {
        return;
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.first_frame_ms < b.first_frame_ms; });
    long rss = 0;
    for (const Sample& s : samples) {
        rss = std::max(rss, s.max_rss_kb);
    }
    std::printf("%-10s runs %2zu  first frame: min %6.1f  median %6.1f  max %6.1f ms   peak RSS %.1f MB\n",
                what, samples.size(), samples.front().first_frame_ms,
                samples[samples.size() / 2].first_frame_ms, samples.back().first_frame_ms, rss / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tessaro-startup-" + std::to_string(::getpid()));
    const bool other = argc > 3 && std::string(argv[2]) == "--program";
    std::vector<std::string> base{other ? argv[3] : TESSARO_APP};
    for (int i = other ? 4 : 2; i < argc; ++i) {
        base.emplace_back(argv[i]);
    }
    for (const char* arg : {"--data-dir", data.c_str(), "--frames", "1"}) {
        base.emplace_back(arg);
    }
    std::vector<std::pair<const char*, std::vector<std::string>>> modes{{"headless", base}};
    modes.back().second.emplace_back("--headless");
    if (std::getenv("DISPLAY") && !other) {
        modes.emplace_back("window", base);
    }
    int failed = 0;
    for (auto& [name, args] : modes) {
        RunOnce(args); // the files in the page cache, as on a second start
        std::vector<Sample> samples;
        for (int i = 0; i < runs; ++i) {
            const Sample s = RunOnce(args);
            failed += s.code != 0;
            if (s.first_frame_ms >= 0) {
                samples.push_back(s);
            }
        }
        Report(name, samples);
    }
    std::filesystem::remove_all(data);
    return failed == 0 ? 0 : 1;
}
