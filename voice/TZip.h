#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One-shot zlib compression of a whole buffer (zlib format with its header
// and Adler-32 trailer, default level), as the upload endpoint inflates it.
class TZip {
public:
    // Empty only when zlib fails, which it does not for memory it was given.
    static std::vector<std::uint8_t> zip(std::span<const std::uint8_t> bytes);
};
