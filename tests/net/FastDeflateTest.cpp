#include "net/FastDeflate.h"
#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "support/TableSample.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Random_Bytes(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

Bytes Of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A block of `period` random bytes repeated up to n bytes: every match is
// `period` back.
Bytes Repeating(std::size_t n, std::size_t period, unsigned seed) {
    Bytes block = Random_Bytes(period, seed);
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = block[i % period];
    return b;
}

// The stream's bytes, or an error text when zlib's inflate does not take it whole.
struct Inflated {
    Bytes bytes;
    std::string error;
};

Inflated Inflate(const Bytes& stream, std::size_t expected) {
    Inflated r;
    r.bytes.resize(expected + 64);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = r.bytes.data();
    z.avail_out = static_cast<uInt>(r.bytes.size());
    int rc = inflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END)
        r.error = "inflate: " + std::to_string(rc) + (z.msg ? std::string(" ") + z.msg : "");
    else if (z.avail_in != 0)
        r.error = "bytes after the stream";
    r.bytes.resize(z.total_out);
    inflateEnd(&z);
    return r;
}

Bytes Compress(net::FastDeflate& deflater, const Bytes& in) {
    Bytes out(net::FastDeflate::Bound(in.size()));
    out.resize(deflater.Compress(in, out.data()));
    return out;
}

std::size_t Stored_Size(std::size_t n) {
    return 2 + n + 5 * std::max<std::size_t>(1, (n + 65534) / 65535) + 4;
}

enum class Block { Stored, Fixed, Dynamic, Invalid };

// The type of the first deflate block of a zlib stream.
Block First_Block(std::span<const std::uint8_t> stream) {
    return static_cast<Block>((stream[2] >> 1) & 3);
}

// Every input comes back whole through zlib's inflate; it is coded with the
// fixed codes unless that comes out larger than stored blocks, and never
// over the stored size.
TEST(FastDeflate, EveryInputInflatesBackAndIncompressibleInputIsStored) {
    struct Case {
        const char* name;
        Bytes in;
        Block block;
    };
    const std::string json = test_support::Make_Table_Sample().To_Json();
    const std::vector<Case> cases = {
        {"empty", {}, Block::Fixed},
        {"one byte", {0x41}, Block::Fixed},
        {"three bytes", Of("abc"), Block::Fixed},
        {"a run of one byte", Bytes(1000, 'z'), Block::Fixed},
        {"a short block of any bytes repeated", Repeating(3000, 7, 1), Block::Fixed},
        {"the longest matches", Bytes(5000, 0xFF), Block::Fixed},
        {"matches near the window's far end", Repeating(100000, 32768, 2), Block::Fixed},
        {"matches just past the window", Repeating(70000, 32769, 3), Block::Stored},
        {"random bytes", Random_Bytes(1500, 4), Block::Stored},
        {"random bytes over one stored block", Random_Bytes(150000, 5), Block::Stored},
        {"random letters (eight bits each in the fixed codes)", Random_Bytes(2000, 6, 26), Block::Fixed},
        {"a table message", Of(json), Block::Fixed},
    };
    net::FastDeflate deflater;
    for (const auto& c : cases) {
        Bytes stream = Compress(deflater, c.in);
        auto back = Inflate(stream, c.in.size());
        EXPECT_EQ(back.error, "") << c.name;
        EXPECT_TRUE(back.bytes == c.in) << c.name;
        EXPECT_LE(stream.size(), Stored_Size(c.in.size())) << c.name;
        EXPECT_EQ(First_Block(stream), c.block) << c.name;
    }
    // About as small as zlib's level 1 with the same codes.
    Bytes sample = Of(json);
    uLongf level1 = compressBound(static_cast<uLong>(sample.size()));
    Bytes out(level1);
    compress2(out.data(), &level1, sample.data(), static_cast<uLong>(sample.size()), 1);
    EXPECT_LT(Compress(deflater, sample).size(), level1 * 5 / 4);
}

// The encoder keeps its match table from one input to the next: what it
// remembers of an earlier input must never become a match in a later one,
// even when the later input repeats it.
TEST(FastDeflate, AReusedEncoderNeverMatchesAnEarlierInput) {
    net::FastDeflate deflater;
    const Bytes text = Of(test_support::Make_Table_Sample().To_Json());
    std::vector<Bytes> inputs = {text, text, Bytes(text.begin() + 100, text.end()), Random_Bytes(3000, 9, 16),
                                 text};
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Bytes stream = Compress(deflater, inputs[i]);
            auto back = Inflate(stream, inputs[i].size());
            EXPECT_EQ(back.error, "") << round << " " << i;
            EXPECT_TRUE(back.bytes == inputs[i]) << round << " " << i;
        }
}

// The server's frames as the client reads them (its 2048-byte frame buffer):
// a small frame, a large one, one that is stored and one that only fits
// after one-shot compress.
TEST(FastDeflate, ServerFramesReadBackThroughTheClientsReader) {
    const std::string json = test_support::Make_Table_Sample().To_Json();
    std::string binary(1900, ' ');
    std::string letters(2600, ' ');
    std::string repeats;
    for (int i = 0; i < 10; ++i) // about 16 KB
        repeats += json;
    std::mt19937 rng(11);
    for (auto& ch : binary)
        ch = static_cast<char>(rng());
    for (auto& ch : letters)
        ch = static_cast<char>('a' + rng() % 26);
    struct Case {
        const char* name;
        std::string body;
        Block block;
    };
    const std::vector<Case> cases = {
        {"small", "{}", Block::Fixed},
        {"a table message", json, Block::Fixed},
        {"random bytes, stored", binary, Block::Stored},
        {"large, deflated to fit", repeats, Block::Fixed},
        {"letters that fit only after one-shot compress", letters, Block::Dynamic},
    };
    net::FrameEncoder fast(net::FrameEncoder::Profile::Fast);
    for (const auto& c : cases) {
        auto frame = fast.Encode("TTessaro_Service", "TEvent_PutPa", c.body);
        ASSERT_FALSE(frame.empty()) << c.name;
        ASSERT_LE(frame.size(), net::FrameReader::Client_Frame_Limit) << c.name;
        EXPECT_EQ(First_Block(frame.subspan(8)), c.block) << c.name;
        net::FrameReader reader;
        std::memcpy(reader.Free_Space().data(), frame.data(), frame.size());
        reader.Commit(frame.size());
        auto r = reader.Next();
        ASSERT_EQ(r.Kind, net::FrameReader::Frame) << c.name << ": " << r.Error;
        auto m = net::FrameReader::Split(r.Payload);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->Job_Id, "TEvent_PutPa") << c.name;
        EXPECT_EQ(m->Body, c.body) << c.name;
    }
}

} // namespace
