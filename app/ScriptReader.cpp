/*
 * Cuts the bytes of a file descriptor into lines without blocking longer than one poll at a time.
 * Next first asks Take_Line for a line already in buffer_, and only when there is none lets Fill
 * append up to 4096 bytes more, then asks again. Once Fill sets ended_, the rest of the buffer
 * counts as lines too, so ended() turns true only after the buffer is used up.
 */
#include "app/ScriptReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace app {

namespace {

// A line longer than this is handed on as it is (and fails as a command)
// rather than growing the buffer without end.
constexpr std::size_t kLongest_Line = 1 << 20;

} // namespace

std::unique_ptr<ScriptReader> ScriptReader::Open(const std::filesystem::path& file) {
    if (file == "-") {
        // Standard input is not owned, so the destructor leaves it open.
        return std::unique_ptr<ScriptReader>(new ScriptReader(STDIN_FILENO, false));
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<ScriptReader>(new ScriptReader(fd, true));
}

ScriptReader::~ScriptReader() {
    if (owned_) {
        ::close(fd_);
    }
}

std::optional<std::string> ScriptReader::Next(int timeout_ms) {
    if (auto line = Take_Line()) {
        return line;
    }
    while (!ended_ && Fill(timeout_ms)) {
        if (auto line = Take_Line()) {
            return line;
        }
    }
    // Fill also returns false at the end of input, and a last line without a line end can be taken
    // only now that ended_ is set.
    return Take_Line();
}

std::optional<std::string> ScriptReader::Take_Line() {
    const auto end = buffer_.find('\n');
    if (end == std::string::npos && !ended_ && buffer_.size() < kLongest_Line) {
        return std::nullopt;
    }
    if (buffer_.empty()) {
        return std::nullopt;
    }
    // With "tap\nqu" buffered this gives "tap" and keeps "qu" until its line end or the end of
    // input comes. A blank line gives an empty string, not none, and is counted.
    const std::size_t length = end == std::string::npos ? buffer_.size() : end;
    std::string line = buffer_.substr(0, length);
    buffer_.erase(0, end == std::string::npos ? length : length + 1);
    ++line_;
    return line;
}

bool ScriptReader::Fill(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // A timeout (0) is no end: ended_ stays false and a later call polls again.
    if (ready < 0) {
        ended_ = true;
        error_ = std::strerror(errno);
    }
    if (ready <= 0) {
        return false;
    }
    char chunk[4096];
    ssize_t n = 0;
    do {
        n = ::read(fd_, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ended_ = true;
        if (n < 0) {
            error_ = std::strerror(errno); // a folder, a device that failed: not a script's end
        }
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

} // namespace app
