/*
 * Computes CRC-32 by table lookup. The tables are built at compile time; Update carries the raw
 * register through the data, eight bytes a step and then the remaining ones singly. Both Compute
 * forms set the register to all ones and invert the result, so an empty range gives 0.
 */
#include "net/Crc32.h"

#include <array>
#include <stdexcept>

namespace {

// Eight tables, so that the loop takes eight bytes a step ("slicing by 8").
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables Make_Tables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        // Entry t[s][i] is the effect of byte i followed by s zero bytes. Each table is made from
        // the one before it, so s has to rise.
        for (std::size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
}

constexpr Tables kTables = Make_Tables();

std::uint32_t Update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    while (n >= 8) {
        // Shifts put the bytes together lowest first, which gives the same result on any byte
        // order and needs no alignment. The first byte has seven more behind it in the step and
        // therefore uses table 7.
        std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                  std::uint32_t(p[3]) << 24);
        std::uint32_t hi = std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 |
                           std::uint32_t(p[7]) << 24;
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
              kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

} // namespace

std::uint32_t Crc32::Compute(std::span<const std::uint8_t> buffer) {
    return Update(0xFFFFFFFFu, buffer.data(), buffer.size()) ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32::Compute(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t end) {
    // With start <= end checked, end - start cannot wrap around.
    if (start > end || end > buffer.size())
        throw std::out_of_range("Crc32: range outside the buffer");
    return Update(0xFFFFFFFFu, buffer.data() + start, end - start) ^ 0xFFFFFFFFu;
}
