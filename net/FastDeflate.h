#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace net {

// A zlib stream (deflate inside the zlib wrapper) made for speed on small
// messages: one pass of greedy matching with a single hash probe, coded with
// deflate's fixed Huffman codes, so no code tables are built or sent. On a
// table message it costs a small part of what zlib's level 1 costs and the
// output is of about the same size. Input that would not shrink is sent in
// stored blocks instead, so the stream is never more than a few bytes over
// the input. Any inflater reads it.
class FastDeflate {
public:
    // The most bytes Compress writes for an input of n bytes.
    // (The stored form, and room for what the coder writes before it sees
    // that the stored form is smaller.)
    static constexpr std::size_t Bound(std::size_t n) { return n + 5 * (n / 65535 + 1) + 6 + 24; }

    // Writes the zlib stream of in to out (at least Bound(in.size()) bytes);
    // returns its length.
    std::size_t Compress(std::span<const std::uint8_t> in, std::uint8_t* out);

private:
    static constexpr int kHashBits = 12;
    // Where each hashed 4-byte string last started, as a position in the
    // run of every input this encoder has seen (so the table is never
    // cleared: an entry from before this input's start is stale).
    std::array<std::uint32_t, 1u << kHashBits> table_{};
    std::uint32_t base_ = 1;
};

} // namespace net
