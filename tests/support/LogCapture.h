#pragma once

#include "engine/Debug.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Collects the debug log's lines while it lives (from any thread) and puts
// the previous sink back when it ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // Lines equal to line / starting with prefix.
    std::size_t Count(std::string_view line) const;
    std::size_t Count_Prefix(std::string_view prefix) const;
    bool Contains(std::string_view line) const { return Count(line) > 0; }
    void Clear();

private:
    engine::Debug::Sink previous_;
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

} // namespace test_support
