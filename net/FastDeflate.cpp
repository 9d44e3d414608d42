#include "net/FastDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace net {

namespace {

constexpr std::size_t kMinMatch = 4; // the hash covers four bytes
constexpr std::size_t kMaxMatch = 258;
constexpr std::uint32_t kWindow = 32768;

// A Huffman code as the bit stream takes it: reversed, with its length.
struct Code {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;
};

constexpr std::uint32_t Reverse(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i, code >>= 1)
        r = (r << 1) | (code & 1);
    return r;
}

// The fixed literal/length code: 0-143 in 8 bits from 0x30, 144-255 in 9
// bits from 0x190, 256-279 in 7 bits from 0, 280-287 in 8 bits from 0xC0.
constexpr Code Fixed(int symbol) {
    if (symbol < 144)
        return {Reverse(0x30 + symbol, 8), 8};
    if (symbol < 256)
        return {Reverse(0x190 + symbol - 144, 9), 9};
    if (symbol < 280)
        return {Reverse(symbol - 256, 7), 7};
    return {Reverse(0xC0 + symbol - 280, 8), 8};
}

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Every code the encoder writes, with the extra bits of lengths folded in.
struct Tables {
    std::array<Code, 256> literal{};
    std::array<Code, kMaxMatch + 1> length{}; // by match length, with its extra bits
    // The distance code of distance - 1: below 256 directly, else of (distance - 1) >> 7.
    std::array<std::uint8_t, 256> near{};
    std::array<std::uint8_t, 256> far{};
    std::array<std::uint32_t, 30> distance{}; // reversed 5-bit codes
    Code end;

    Tables() {
        for (int s = 0; s < 256; ++s)
            literal[s] = Fixed(s);
        end = Fixed(256);
        for (int c = 0; c < 29; ++c) {
            // 258 has a code of its own, though 227 with five extra bits reaches it.
            int last = c + 1 < 29 ? kLengthBase[c + 1] : kMaxMatch + 1;
            Code sym = Fixed(257 + c);
            for (int len = kLengthBase[c]; len < last && len <= static_cast<int>(kMaxMatch); ++len)
                length[len] = {sym.bits | static_cast<std::uint32_t>(len - kLengthBase[c]) << sym.length,
                               static_cast<std::uint8_t>(sym.length + kLengthExtra[c])};
        }
        for (int c = 0; c < 30; ++c) {
            distance[c] = Reverse(c, 5);
            std::uint32_t last = c + 1 < 30 ? kDistanceBase[c + 1] : kWindow + 1;
            for (std::uint32_t d = kDistanceBase[c]; d < last; ++d) {
                if (d - 1 < 256)
                    near[d - 1] = static_cast<std::uint8_t>(c);
                else
                    far[(d - 1) >> 7] = static_cast<std::uint8_t>(c);
            }
        }
    }

    // The bits of a distance: its code, then its extra bits.
    Code Distance(std::uint32_t d) const {
        int c = d - 1 < 256 ? near[d - 1] : far[(d - 1) >> 7];
        return {distance[c] | (d - kDistanceBase[c]) << 5, static_cast<std::uint8_t>(5 + kDistanceExtra[c])};
    }
};

const Tables& The_Tables() {
    static const Tables tables;
    return tables;
}

// Deflate's bit order: the first bit in the lowest bit of each byte.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    void Put(Code c) { Put(c.bits, c.length); }
    void Put(std::uint32_t bits, int length) {
        bits_ |= static_cast<std::uint64_t>(bits) << count_;
        count_ += length;
        if (count_ >= 32) {
            for (int i = 0; i < 4; ++i)
                out_[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
            out_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    std::uint8_t* Finish() {
        for (; count_ > 0; count_ -= 8, bits_ >>= 8)
            *out_++ = static_cast<std::uint8_t>(bits_);
        count_ = 0;
        return out_;
    }
    const std::uint8_t* Position() const { return out_; }

private:
    std::uint8_t* out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::size_t StoredSize(std::size_t n) {
    return 2 + n + 5 * std::max<std::size_t>(1, (n + 65534) / 65535) + 4;
}

void Put_Adler(std::uint8_t* p, std::span<const std::uint8_t> in) {
    uLong a = adler32(1, in.data(), static_cast<uInt>(in.size()));
    p[0] = static_cast<std::uint8_t>(a >> 24);
    p[1] = static_cast<std::uint8_t>(a >> 16);
    p[2] = static_cast<std::uint8_t>(a >> 8);
    p[3] = static_cast<std::uint8_t>(a);
}

// The zlib header of a 32 KB window and the fastest level.
std::uint8_t* Put_Header(std::uint8_t* out) {
    out[0] = 0x78;
    out[1] = 0x01;
    return out + 2;
}

std::size_t Stored(std::span<const std::uint8_t> in, std::uint8_t* out) {
    std::uint8_t* p = Put_Header(out);
    std::size_t at = 0;
    do {
        std::size_t n = std::min<std::size_t>(65535, in.size() - at);
        bool last = at + n == in.size();
        p[0] = last ? 1 : 0;
        p[1] = static_cast<std::uint8_t>(n);
        p[2] = static_cast<std::uint8_t>(n >> 8);
        p[3] = static_cast<std::uint8_t>(~n);
        p[4] = static_cast<std::uint8_t>(~n >> 8);
        if (n > 0)
            std::memcpy(p + 5, in.data() + at, n);
        p += 5 + n;
        at += n;
    } while (at < in.size());
    Put_Adler(p, in);
    return static_cast<std::size_t>(p + 4 - out);
}

} // namespace

std::size_t FastDeflate::Compress(std::span<const std::uint8_t> in, std::uint8_t* out) {
    const Tables& t = The_Tables();
    const std::uint8_t* p = in.data();
    const std::size_t n = in.size();
    const std::size_t stored = StoredSize(n);
    if (n > 0xFFFFFFFFu - 0x10000000u)
        return Stored(in, out);
    if (base_ > 0xFFFFFFFFu - 0x10000000u - n) {
        table_.fill(0);
        base_ = 1;
    }
    const std::uint32_t base = base_;
    base_ += static_cast<std::uint32_t>(n);
    auto hash = [](std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); };

    BitWriter w(Put_Header(out));
    const std::uint8_t* limit = out + stored; // past this the stored form is smaller
    w.Put(3, 3);                              // the last block, fixed codes
    std::size_t i = 0;
    while (i + kMinMatch <= n) {
        if (w.Position() > limit)
            return Stored(in, out);
        std::uint32_t v = Load32(p + i);
        std::uint32_t& slot = table_[hash(v)];
        std::uint32_t candidate = slot;
        std::uint32_t here = base + static_cast<std::uint32_t>(i);
        slot = here;
        if (candidate < base || here - candidate > kWindow || Load32(p + (candidate - base)) != v) {
            w.Put(t.literal[p[i++]]);
            continue;
        }
        const std::uint8_t* from = p + (candidate - base);
        std::size_t most = std::min(kMaxMatch, n - i);
        std::size_t len = kMinMatch;
        while (len < most && from[len] == p[i + len])
            ++len;
        w.Put(t.length[len]);
        w.Put(t.Distance(here - candidate));
        // Only the match's last positions are remembered: most of what a
        // later match could start at inside it is found again at its start.
        for (std::size_t k = std::max(i + 1, i + len - std::min<std::size_t>(len, 3));
             k < i + len && k + kMinMatch <= n; ++k)
            table_[hash(Load32(p + k))] = base + static_cast<std::uint32_t>(k);
        i += len;
    }
    while (i < n)
        w.Put(t.literal[p[i++]]);
    w.Put(t.end);
    std::uint8_t* end = w.Finish();
    if (static_cast<std::size_t>(end + 4 - out) > stored)
        return Stored(in, out);
    Put_Adler(end, in);
    return static_cast<std::size_t>(end + 4 - out);
}

} // namespace net
