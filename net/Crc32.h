#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement): the value zlib's crc32 returns.
class Crc32 {
public:
    // Over the whole buffer.
    static std::uint32_t Compute(std::span<const std::uint8_t> buffer);
    // Over bytes start to end - 1: end is an index, not a count.
    // Throws std::out_of_range unless start <= end <= buffer size.
    static std::uint32_t Compute(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t end);
};
