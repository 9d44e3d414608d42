/*
 * Starts a program with its standard streams on pipes and collects its output as lines. A reader
 * thread fills lines_ under the mutex and signals arrived_, while the test's side waits on both
 * with cursors of its own. The reader ends only at the end of the output, so the program has to
 * finish or be killed before the thread is joined.
 */
#include "support/Child_Process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

Child_Process::Child_Process(const std::vector<std::string>& argv, Options options) {
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of spawned programs. A child holding the write end
    // of its own input would never see that input end. The copies made by dup2 below do not carry
    // the flag.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        // pid_ is still -1 here, so started() reports the failure.
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (options.keep_stderr)
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        env_text.emplace_back(*e);
    env_text.insert(env_text.end(), options.env.begin(), options.env.end());
    std::vector<char*> env;
    // Pointers are taken only once env_text is complete, since a growing vector would move its
    // strings.
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_ptrs;
    for (auto& a : args)
        arg_ptrs.push_back(a.data());
    arg_ptrs.push_back(nullptr);
    if (posix_spawn(&pid_, arg_ptrs[0], &actions, nullptr, arg_ptrs.data(), env.data()) != 0)
        pid_ = -1;
    // The parent then gives up the child's ends; while it held the write end of the output, the
    // reader would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    reader_ = std::thread([this, fd = out[0]] { Read_Output(fd); });
}

Child_Process::~Child_Process() {
    // The kill comes before the join, which would otherwise wait for as long as the program runs.
    if (pid_ > 0 && !exit_code_)
        Stop(SIGKILL);
    Close_Input();
    if (reader_.joinable())
        reader_.join();
}

bool Child_Process::Send(std::string_view text) {
    while (!text.empty() && input_ >= 0) {
        // A pipe may take only part of the text, so the rest is sent in further rounds.
        const ssize_t n = ::write(input_, text.data(), text.size());
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return input_ >= 0;
}

void Child_Process::Close_Input() {
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
}

void Child_Process::Read_Output(int fd) {
    // Holds an unfinished line between reads: "ab\ncd" and then "e\n" give "ab" and "cde".
    std::string partial;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        partial.append(chunk, static_cast<std::size_t>(n));
        std::vector<std::string> whole;
        for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
            whole.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
        if (!whole.empty()) {
            std::lock_guard lock(mutex_);
            for (auto& line : whole)
                lines_.push_back(std::move(line));
            arrived_.notify_all();
        }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    // Last text without a newline still counts as a line, and it is stored before ended_ tells
    // waiters to stop.
    if (!partial.empty())
        lines_.push_back(partial);
    ended_ = true;
    arrived_.notify_all();
}

std::optional<std::string> Child_Process::Next_Line(std::size_t& cursor, double seconds) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return cursor < lines_.size() || ended_; });
    // The cursor decides, not ended_, so lines left after the program's end are still handed out.
    if (cursor >= lines_.size())
        return std::nullopt;
    return lines_[cursor++];
}

std::optional<std::string> Child_Process::Line_Starting(std::size_t& cursor, std::string_view prefix,
                                                        double seconds) {
    // One deadline covers the whole search, so lines that don't match cannot extend it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    for (;;) {
        const double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        // With the time used up the wait is 0, but lines already stored are still searched.
        std::optional<std::string> line = Next_Line(cursor, std::max(0.0, left));
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line->substr(prefix.size());
    }
}

std::vector<std::string> Child_Process::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t Child_Process::Line_Count() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::string Child_Process::Output() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : lines_)
        text += line + "\n";
    return text;
}

std::optional<int> Child_Process::Reap(bool wait) {
    // An exit status can be collected only once, so it is kept for later calls.
    if (exit_code_ || pid_ <= 0)
        return exit_code_;
    int status = 0;
    if (::waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_)
        return std::nullopt;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code_;
}

int Child_Process::Stop(int signal) {
    if (pid_ <= 0)
        return -1;
    // After the program was reaped its id may belong to another process, so no signal is sent.
    if (!exit_code_)
        ::kill(pid_, signal);
    return Reap(true).value_or(-1);
}

std::optional<int> Child_Process::Finish(double seconds) {
    // A program that reads until its input ends can now finish on its own.
    Close_Input();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Reap(false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return exit_code_;
}

} // namespace test_support
