/*
 * Writes the log line by line and flushes each one; opening goes through the same rotation as a
 * full file, so each run starts with an empty log.
 */
#include "app/LogFile.h"

#include "program/LogTime.h"

#include <system_error>

namespace app {

bool LogFile::Open(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    path_ = dir / "tessaro.log";
    Rotate();
    return out_.is_open();
}

void LogFile::Rotate() {
    out_.close();
    std::error_code ec;
    auto numbered = [this](int n) { return std::filesystem::path(path_.string() + "." + std::to_string(n)); };
    std::filesystem::remove(numbered(Kept), ec);
    for (int n = Kept - 1; n >= 1; --n) {
        std::filesystem::rename(numbered(n), numbered(n + 1), ec);
    }
    std::filesystem::rename(path_, numbered(1), ec);
    out_.open(path_, std::ios::out | std::ios::trunc);
    bytes_ = 0;
}

void LogFile::Write(std::string_view line) {
    if (!out_.is_open()) {
        return;
    }
    if (bytes_ > Max_Bytes) {
        Rotate();
    }
    const std::string stamp = program::Log_Time() + " ";
    out_ << stamp << line << '\n';
    out_.flush();
    bytes_ += stamp.size() + line.size() + 1;
}

} // namespace app
