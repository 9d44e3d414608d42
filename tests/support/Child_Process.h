#pragma once

// A program run by a test as a separate process: its standard input is a pipe
// the test writes, its output (standard output, and standard error unless it
// is dropped) is read by a thread of its own into lines, so a program that
// logs much never blocks on a full pipe while the test looks elsewhere.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace test_support {

class Child_Process {
public:
    struct Options {
        bool keep_stderr = true;      // false: standard error goes to /dev/null
        std::vector<std::string> env; // "NAME=VALUE" added to the test's environment
    };

    // argv[0] is the program's path. started() tells whether it runs.
    explicit Child_Process(const std::vector<std::string>& argv, Options options);
    explicit Child_Process(const std::vector<std::string>& argv) : Child_Process(argv, Options{}) {}
    // Kills the program if it still runs.
    ~Child_Process();
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    bool started() const { return pid_ > 0; }

    // Writes to the program's standard input; false once it is closed.
    bool Send(std::string_view text);
    void Close_Input();

    // The line at `cursor` (from 0, the first line ever), waiting up to
    // `seconds` for it; none when it has not come, or the output ended.
    // The cursor moves past the line returned.
    std::optional<std::string> Next_Line(std::size_t& cursor, double seconds);
    // The first line from `cursor` on that starts with `prefix` (returned
    // without it); the cursor moves past it.
    std::optional<std::string> Line_Starting(std::size_t& cursor, std::string_view prefix, double seconds);
    // Every line so far.
    std::vector<std::string> Lines() const;
    std::size_t Line_Count() const;
    // The output so far as one text, for failure messages.
    std::string Output() const;

    // Sends the signal and waits for the program; its exit code (-1 when a
    // signal ended it).
    int Stop(int signal);
    // Closes the input and waits up to `seconds` for the program to end; its
    // exit code, or none when it still runs.
    std::optional<int> Finish(double seconds);

private:
    void Read_Output(int fd);
    std::optional<int> Reap(bool wait);

    pid_t pid_ = -1;
    int input_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    std::optional<int> exit_code_;
};

} // namespace test_support
