/*
 * Swaps the debug log's sink for one that appends a copy of each line under a mutex, which the
 * queries take as well, so a test can count lines while other threads still log.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace test_support {

LogCapture::LogCapture() {
    previous_ = engine::Debug::SetSink([this](std::string_view line) {
        std::lock_guard guard(lock_);
        lines_.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    engine::Debug::SetSink(std::move(previous_));
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard guard(lock_);
    // Returns a copy, so the caller can walk it without holding the lock.
    return lines_;
}

std::size_t LogCapture::Count(std::string_view line) const {
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::size_t LogCapture::Count_Prefix(std::string_view prefix) const {
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

void LogCapture::Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

} // namespace test_support
