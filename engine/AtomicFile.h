#pragma once

// Files that are replaced whole: caches and saves.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // Replaces `file` with `bytes` so that at every moment its path holds
    // either the old file or the whole new one, also across a crash or a
    // power cut: the bytes go to a temporary file in the same folder (which
    // must exist), are flushed to the disk, and the temporary file is
    // renamed over the old one; then the folder itself is flushed. On
    // failure nothing is left behind, the old file is untouched, and the
    // reason goes to `error` when given.
    static bool Write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);
    static bool Write(const std::filesystem::path& file, std::string_view text, std::string* error = nullptr);
};

} // namespace engine
