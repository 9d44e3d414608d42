/*
 * Compresses into a buffer of zlib's worst-case size, then cuts it to the length compress2 wrote
 * back into size.
 */
#include "voice/TZip.h"

#include <zlib.h>

std::vector<std::uint8_t> TZip::zip(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return {};
    out.resize(size);
    return out;
}
