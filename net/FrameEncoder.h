#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class TBase_Cmd;

namespace net {

// Turns messages into wire frames:
//   [length word][CRC-32][payload]   (little-endian)
// The length word holds the compressed payload length with bit 31 set; the
// CRC covers the compressed bytes. The payload before compression is
//   [S: 1][J: 1][B: int32][service id][message name][JSON body].
// Compression is zlib's format. The default profile gives, byte for byte,
// what zlib's one-shot compress gives (the client's frames). The fast
// profile (the server's) deflates with FastDeflate: greedy matching and the
// fixed Huffman codes, or stored blocks where that does not shrink the
// message; on a table message several times quicker than zlib's level 1
// for bytes of about the same count. A fast frame that would not fit the
// client's 2048-byte buffer is deflated again the default way, so every
// message that fitted before still fits. Any inflater takes either. The
// deflate streams and the buffers are reused, so a frame costs no
// allocation once the buffers have grown.
//
// One encoder per sending thread. The returned bytes stay valid until the
// next call.
class FrameEncoder {
public:
    enum class Profile { One_Shot, Fast };
    // Fast frames whose deflated payload is over this (the client's frame
    // buffer less the length word and CRC) are deflated again the one-shot way.
    static constexpr std::size_t Fast_Limit = 2048 - 8;

    explicit FrameEncoder(Profile profile = Profile::One_Shot);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // The frame of a record (its JSON body: TBase_Cmd::Append_Json).
    // Empty when the service id or the message name is 256 bytes or longer.
    std::span<const std::uint8_t> Encode(const TBase_Cmd& cmd);
    // The frame of a message given as text. compress = false gives a frame
    // with the length word's top four bits clear and the payload as it is.
    std::span<const std::uint8_t> Encode(std::string_view cmd_id, std::string_view job_id,
                                         std::string_view body, bool compress = true);

    // Of the last frame: the payload length before compression, the length
    // word and the CRC.
    std::uint32_t Payload_Length() const;
    std::uint32_t Word() const;
    std::uint32_t Crc() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net
