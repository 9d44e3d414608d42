#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace net {

// The three parts of a payload; views into the payload.
struct Message {
    std::string_view Cmd_Id;
    std::string_view Job_Id;
    std::string_view Body;
};

// Reassembles wire frames (see FrameEncoder.h) in one fixed buffer that
// never grows. Receive into Free_Space(), Commit() the count, then take the
// frames out:
//
//   auto space = reader.Free_Space();                // never empty
//   std::size_t n = recv(fd, space.data(), space.size(), 0);
//   reader.Commit(n);
//   for (;;) {
//       auto r = reader.Next();
//       if (r.Kind == net::FrameReader::Need_More) break;
//       if (r.Kind == net::FrameReader::Error) { /* drop the connection: r.Error */ }
//       if (r.Kind == net::FrameReader::Frame) { auto m = net::FrameReader::Split(r.Payload); ... }
//       if (reader.Consume() == 0) break;            // bytes left after the frame
//   }
//
// A frame larger than the buffer can never be received: its length word is
// an Error at once. A compressed payload is inflated into a second fixed
// buffer; one that would inflate past its bound is an Error too. The client
// uses a 2048-byte frame buffer, the server a larger one.
class FrameReader {
public:
    static constexpr std::size_t Client_Frame_Limit = 2048;
    static constexpr std::size_t Inflate_Limit = 65536;

    explicit FrameReader(std::size_t frame_limit = Client_Frame_Limit,
                         std::size_t inflate_limit = Inflate_Limit);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    enum Status { Need_More, Frame, Crc_Error, Error };

    struct Result {
        Status Kind = Need_More;
        std::span<const std::uint8_t> Payload; // of a Frame, inflated; valid until Consume
        std::string Error;                     // of an Error
    };

    // Where the next receive may write: all the free space of the buffer.
    std::span<std::uint8_t> Free_Space();
    void Commit(std::size_t count);
    // Bytes received and not yet consumed.
    std::size_t Size() const { return size_; }
    void Clear() {
        size_ = 0;
        frame_ = 0;
    }

    // Looks at the frame at the front of the buffer; consumes nothing.
    Result Next();
    // Drops the frame that Next returned (Frame or Crc_Error) and moves the
    // rest to the front; returns how many bytes are left.
    std::size_t Consume();

    // The payload split into service id, message name and body; none when
    // the lengths it announces do not fit in it.
    static std::optional<Message> Split(std::span<const std::uint8_t> payload);

private:
    struct Inflater;
    std::size_t Inflate(std::span<const std::uint8_t> in, std::string& error);

    std::size_t frame_limit_;
    std::size_t inflate_limit_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::unique_ptr<std::uint8_t[]> inflated_;
    std::size_t size_ = 0;
    std::size_t frame_ = 0; // length of the frame Next returned
    std::unique_ptr<Inflater> inflater_;
};

} // namespace net
