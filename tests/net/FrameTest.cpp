/*
 * Checks the wire format from both ends, with zlib and hand-built bytes as the independent
 * reference. A frame is a little-endian word holding the data length, with the top bit set for
 * compressed data, then a CRC of the data as sent, then the data. The payload inside carries two
 * one-byte name lengths, a four-byte body length, both names and the body. On the reading side,
 * bytes are copied into Free_Space and announced with Commit; Next then reports a frame, a bad
 * CRC, an error or the need for more, Split takes the payload apart, and Consume moves on.
 */
#include "net/Crc32.h"
#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "net/TBase_Cmd.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes are promoted to int, where shifting a value of 0x80 or more by 24 would overflow. The
// top byte holds the compression flag, so it is made unsigned first.
std::uint32_t Get_U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

// Overwrites four bytes in place, lowest first; the vector must already reach at + 4.
void Put_U32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The same seed gives the same bytes on every platform, because the generator's output is fixed by
// the standard and no distribution is used.
Bytes Random_Bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// A record of the test's own. The two names given to the base class are what Split must return as
// Cmd_Id and Job_Id.
struct TReq_Chat_Text : TBase_Cmd {
    TString Text;
    TReq_Chat_Text() : TBase_Cmd("TClient_Service", "TReq_Chat_Text") {}
    TESSARO_RECORD(TReq_Chat_Text, Text)
};

TEST(Crc32, MatchesZlib) {
    // Lengths around eight catch mistakes where a routine working on several bytes at a time hands
    // over to its tail. For 0 the vector's pointer may be null, for which zlib returns 0, also the
    // CRC of no bytes.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 1000u, 4097u}) {
        Bytes b = Random_Bytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(Crc32::Compute(b), crc32(0, b.data(), static_cast<uInt>(n))) << n;
    }
    // A fixed answer that does not depend on zlib. The length 9 leaves out the terminating zero.
    const char* check = "123456789";
    EXPECT_EQ(Crc32::Compute({reinterpret_cast<const std::uint8_t*>(check), 9}), 0xCBF43926u);
}

TEST(Crc32, RangeTakesAnEndIndex) {
    Bytes b = Random_Bytes(100, 1);
    // The second number is an end, not a count: 8 to 100 covers 92 bytes. An empty range gives 0,
    // while an end past the data or before the start throws.
    EXPECT_EQ(Crc32::Compute(b, 8, 100), crc32(0, b.data() + 8, 92));
    EXPECT_EQ(Crc32::Compute(b, 5, 5), 0u);
    EXPECT_THROW(Crc32::Compute(b, 8, 101), std::out_of_range);
    EXPECT_THROW(Crc32::Compute(b, 9, 8), std::out_of_range);
}

// Payload and frame as the wire describes them, built by hand.
Bytes Payload_Of(std::string_view service, std::string_view name, std::string_view body) {
    // For "S", "J" and "{}" this gives ten bytes: 1, 1, then 2, 0, 0, 0, then the letters S and J
    // and the two braces.
    Bytes p(6);
    p[0] = static_cast<std::uint8_t>(service.size());
    p[1] = static_cast<std::uint8_t>(name.size());
    Put_U32(p, 2, static_cast<std::uint32_t>(body.size()));
    for (auto part : {service, name, body})
        p.insert(p.end(), part.begin(), part.end());
    return p;
}

TEST(FrameEncoder, FrameIsOneShotCompressWithCrcAndFlag) {
    net::FrameEncoder encoder;
    // Several sizes through the same reused stream: every frame must equal a
    // fresh one-shot compress.
    for (std::size_t n : {0u, 10u, 1500u, 20000u, 3u}) {
        std::string body(n, 'x');
        // 7919 leaves 15 when divided by 26, so the letters step by 15 (a, p, e, ...) and repeat
        // every 26 bytes. The size list ends with 3 after 20000, so anything left over from a
        // large body would show in a small one.
        for (std::size_t i = 0; i < n; ++i)
            body[i] = static_cast<char>('a' + (i * 7919 % 26));
        auto frame = encoder.Encode("TTessaro_Service", "TEvent_PutPa", body);
        Bytes payload = Payload_Of("TTessaro_Service", "TEvent_PutPa", body);
        Bytes expected(compressBound(static_cast<uLong>(payload.size())));
        uLongf len = static_cast<uLongf>(expected.size());
        ASSERT_EQ(compress(expected.data(), &len, payload.data(), static_cast<uLong>(payload.size())), Z_OK);
        expected.resize(len);

        ASSERT_EQ(frame.size(), len + 8);
        EXPECT_EQ(Get_U32(frame.data()), 0x80000000u | len);
        // The CRC covers the compressed bytes, so a reader can reject a damaged frame before
        // inflating it.
        EXPECT_EQ(Get_U32(frame.data() + 4), crc32(0, expected.data(), static_cast<uInt>(len)));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.begin() + 8)) << n;
        EXPECT_EQ(encoder.Payload_Length(), payload.size());
        EXPECT_EQ(encoder.Word(), 0x80000000u | len);
    }
}

TEST(FrameEncoder, RecordBodyIsItsJson) {
    net::FrameEncoder encoder;
    TReq_Chat_Text cmd;
    cmd.Text = "你好";
    auto frame = encoder.Encode(cmd);
    net::FrameReader reader;
    std::memcpy(reader.Free_Space().data(), frame.data(), frame.size());
    reader.Commit(frame.size());
    auto r = reader.Next();
    ASSERT_EQ(r.Kind, net::FrameReader::Frame);
    auto m = net::FrameReader::Split(r.Payload);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Cmd_Id, "TClient_Service");
    EXPECT_EQ(m->Job_Id, "TReq_Chat_Text");
    EXPECT_EQ(m->Body, cmd.To_Json());
}

TEST(FrameEncoder, RefusesNamesOf256Bytes) {
    net::FrameEncoder encoder;
    // A name's length travels in one byte, so 255 is the longest that can be sent; 256 would be
    // written as 0. An empty result is how the encoder refuses.
    EXPECT_TRUE(encoder.Encode(std::string(256, 's'), "TReq_X", "{}").empty());
    EXPECT_TRUE(encoder.Encode("TClient_Service", std::string(256, 'j'), "{}").empty());
    EXPECT_FALSE(encoder.Encode(std::string(255, 's'), "TReq_X", "{}").empty());
}

// Feeds bytes in the given chunk sizes and collects every outcome.
struct Fed {
    std::vector<std::string> bodies;
    int crc_errors = 0;
    std::string error;
};

// Plays the network: hands over at most chunk bytes at a time, less when the reader has less room,
// and drains the reader after each piece. It stops at the first error, so bytes after one are not
// delivered.
Fed Feed(net::FrameReader& reader, const Bytes& bytes, std::size_t chunk) {
    Fed out;
    std::size_t at = 0;
    while (at < bytes.size() && out.error.empty()) {
        auto space = reader.Free_Space();
        EXPECT_FALSE(space.empty());
        std::size_t n = std::min({chunk, space.size(), bytes.size() - at});
        std::memcpy(space.data(), bytes.data() + at, n);
        reader.Commit(n);
        at += n;
        // One piece can complete several frames, so reading goes on until the reader needs more or
        // has nothing left.
        for (;;) {
            auto r = reader.Next();
            if (r.Kind == net::FrameReader::Need_More)
                break;
            if (r.Kind == net::FrameReader::Error) {
                out.error = r.Error;
                break;
            }
            if (r.Kind == net::FrameReader::Crc_Error)
                ++out.crc_errors;
            else
                out.bodies.emplace_back(net::FrameReader::Split(r.Payload)->Body);
            // A frame with a bad CRC is consumed too, which is what takes the reader past it to
            // the next one. Bodies have been copied into strings before this point.
            if (reader.Consume() == 0)
                break;
        }
    }
    return out;
}

Bytes Frame_Of(std::string_view body, bool compress = true) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode("S", "J", body, compress);
    // Copied out, because the encoder is local and its result is only a view.
    return Bytes(f.begin(), f.end());
}

TEST(FrameReader, FramesOfUpTo2048BytesArriveWhateverTheSplit) {
    // Incompressible bodies so that the frame size is what the test says.
    for (std::size_t frame_size : {100u, 1024u, 1025u, 2000u, 2048u}) {
        // The first 8 is the frame's own header, the second the payload's six bytes plus the
        // one-letter names. A frame of 2048 bytes thus carries a body of 2032.
        Bytes body_bytes = Random_Bytes(frame_size - 8 - 8, static_cast<unsigned>(frame_size));
        std::string body(body_bytes.begin(), body_bytes.end());
        Bytes frame = Frame_Of(body, false);
        ASSERT_EQ(frame.size(), frame_size);
        Bytes stream;
        for (int i = 0; i < 3; ++i)
            stream.insert(stream.end(), frame.begin(), frame.end());
        for (std::size_t chunk : {1u, 3u, 7u, 1000u, 1024u, 1500u, 4096u}) {
            net::FrameReader reader;
            Fed fed = Feed(reader, stream, chunk);
            EXPECT_EQ(fed.error, "") << frame_size << " / " << chunk;
            ASSERT_EQ(fed.bodies.size(), 3u) << frame_size << " / " << chunk;
            EXPECT_EQ(fed.bodies[2], body);
            // Nothing may be left over: the three frames account for every byte fed.
            EXPECT_EQ(reader.Size(), 0u);
        }
    }
}

TEST(FrameReader, LengthWordPastTheBufferIsAnErrorAtOnce) {
    Bytes header(4);
    // The word counts the data without the 8 header bytes, so 2041 announces a frame of 2049, one
    // more than the buffer holds. Only these four bytes are fed: the reader must refuse on the
    // length alone and not wait for data it could never store.
    Put_U32(header, 0, 0x80000000u | (2049 - 8));
    net::FrameReader reader;
    Fed fed = Feed(reader, header, 4);
    EXPECT_EQ(fed.error, "frame of 2049 bytes is larger than the 2048-byte receive buffer");

    // The limit follows the buffer size given to the constructor; with this one a frame of 60016
    // bytes is accepted.
    net::FrameReader server(65536 + 8);
    Bytes big = Frame_Of(std::string(60000, 'a'), false);
    EXPECT_EQ(Feed(server, big, 1400).bodies.size(), 1u);
}

TEST(FrameReader, BadCrcDropsOnlyThatFrame) {
    Bytes bad = Frame_Of(R"({"n":1})");
    // Byte 5 lies in the CRC field. The length word stays intact, and that is how the reader still
    // finds where the next frame begins.
    bad[5] ^= 0x40;
    Bytes stream = bad;
    Bytes good = Frame_Of(R"({"n":2})");
    stream.insert(stream.end(), good.begin(), good.end());
    net::FrameReader reader;
    Fed fed = Feed(reader, stream, stream.size());
    EXPECT_EQ(fed.crc_errors, 1);
    ASSERT_EQ(fed.bodies.size(), 1u);
    EXPECT_EQ(fed.bodies[0], R"({"n":2})");
}

TEST(FrameReader, PlainPayloadWhenTopBitsAreClear) {
    Bytes plain = Frame_Of("plain body", false);
    EXPECT_EQ(Get_U32(plain.data()) >> 28, 0u);
    // Pieces of 5 bytes split the 8-byte header as well as the data.
    net::FrameReader reader;
    EXPECT_EQ(Feed(reader, plain, 5).bodies, std::vector<std::string>{"plain body"});
}

// A compressed frame of a raw payload (no S/J/B parse needed for the bound).
Bytes Compressed_Frame(const Bytes& raw) {
    Bytes z(compressBound(static_cast<uLong>(raw.size())));
    uLongf len = static_cast<uLongf>(z.size());
    compress(z.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
    Bytes frame(8);
    Put_U32(frame, 0, 0x80000000u | static_cast<std::uint32_t>(len));
    Put_U32(frame, 4, crc32(0, z.data(), static_cast<uInt>(len)));
    frame.insert(frame.end(), z.begin(), z.begin() + len);
    return frame;
}

TEST(FrameReader, InflateIsBoundedTo64KiB) {
    net::FrameReader reader;
    // Exactly the limit, which must still be accepted. A run of one letter shrinks enough for the
    // frame to fit the default buffer.
    Bytes exact(65536, 'z');
    net::FrameReader::Result r;
    Bytes frame = Compressed_Frame(exact);
    std::memcpy(reader.Free_Space().data(), frame.data(), frame.size());
    reader.Commit(frame.size());
    r = reader.Next();
    EXPECT_EQ(r.Kind, net::FrameReader::Frame);
    EXPECT_EQ(r.Payload.size(), 65536u);
    // Gives the first frame's room back before the next one is copied in.
    reader.Consume();

    // A bomb: 1 MiB of zeros in a frame that fits the 2048-byte buffer.
    Bytes bomb = Compressed_Frame(Bytes(1u << 20, 0));
    ASSERT_LE(bomb.size(), 2048u);
    std::memcpy(reader.Free_Space().data(), bomb.data(), bomb.size());
    reader.Commit(bomb.size());
    r = reader.Next();
    // One MiB is sixteen times the limit, yet the frame is small and its CRC correct, so only the
    // bound on the inflated size can stop it.
    EXPECT_EQ(r.Kind, net::FrameReader::Error);
    EXPECT_EQ(r.Error, "inflated payload is larger than 65536 bytes");
}

TEST(FrameReader, CorruptCompressedDataIsAnError) {
    Bytes raw(100, 'q');
    Bytes frame = Compressed_Frame(raw);
    // Skips the 8-byte frame header and the two bytes of zlib header.
    frame[8 + 2] ^= 0xFF; // inside the deflate data
    // The CRC is made to match the damaged data; otherwise the reader would report a CRC error and
    // never come to inflate it.
    Put_U32(frame, 4, crc32(0, frame.data() + 8, static_cast<uInt>(frame.size() - 8)));
    net::FrameReader reader;
    Fed fed = Feed(reader, frame, frame.size());
    EXPECT_NE(fed.error.find("zlib"), std::string::npos) << fed.error;
}

TEST(FrameReader, SplitChecksTheAnnouncedLengths) {
    Bytes p = Payload_Of("S", "J", "{}");
    auto m = net::FrameReader::Split(p);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Body, "{}");
    Bytes trailing = p;
    trailing.push_back('!');
    EXPECT_EQ(net::FrameReader::Split(trailing)->Body, "{}"); // bytes after the body are ignored
    Bytes short_body = p;
    short_body.pop_back();
    EXPECT_FALSE(net::FrameReader::Split(short_body));
    Bytes negative = p;
    // Added up in 32 bits, 6 + 1 + 1 + 0xFFFFFFFF wraps to 7, which would seem to fit these ten
    // bytes. The length must be refused all the same.
    Put_U32(negative, 2, 0xFFFFFFFFu);
    EXPECT_FALSE(net::FrameReader::Split(negative));
    // One byte short of the six that hold the lengths.
    EXPECT_FALSE(net::FrameReader::Split(Bytes(5)));
}

} // namespace

// The server's fast frames are other bytes than one-shot compress but read
// back the same; a frame that comes out large is deflated the one-shot way.
TEST(FrameEncoder, FastFramesReadBackAndLargeOnesAreOneShotCompress) {
    net::FrameEncoder fast(net::FrameEncoder::Profile::Fast);
    net::FrameEncoder one_shot;
    std::uint32_t seed = 3;
    for (std::size_t n : {0u, 10u, 600u, 1500u, 4000u, 20000u}) {
        std::string body(n, 'x');
        for (auto& ch : body) {
            // A fixed sequence gives the same bodies on each run. The letter is taken from above
            // the lowest eight bits, which repeat quickly in a generator of this kind.
            seed = seed * 1664525u + 1013904223u;
            ch = static_cast<char>('a' + (seed >> 8) % 26);
        }
        auto frame = fast.Encode("TTessaro_Service", "TEvent_PutPa", body);
        std::vector<std::uint8_t> fast_bytes(frame.begin(), frame.end());
        auto reference = one_shot.Encode("TTessaro_Service", "TEvent_PutPa", body);
        // The default buffer would be too small: random letters carry about 4.7 bits each, so
        // 20000 of them still need some 11750 bytes.
        net::FrameReader reader(32768);
        std::memcpy(reader.Free_Space().data(), fast_bytes.data(), fast_bytes.size());
        reader.Commit(fast_bytes.size());
        auto r = reader.Next();
        ASSERT_EQ(r.Kind, net::FrameReader::Frame) << n;
        EXPECT_EQ(net::FrameReader::Split(r.Payload)->Body, body) << n;
        EXPECT_EQ(Get_U32(fast_bytes.data()) >> 31, 1u) << n;
        // Measured without the 8 header bytes. Frames up to the limit may differ from the
        // reference and only have to read back; larger ones must equal it byte for byte.
        bool large = fast_bytes.size() - 8 > net::FrameEncoder::Fast_Limit;
        EXPECT_TRUE(!large ||
                    std::equal(reference.begin(), reference.end(), fast_bytes.begin(), fast_bytes.end()))
            << n;
    }
}
