/*
 * Cuts a byte stream into frames, with the current one at the front of a fixed buffer. size_
 * counts the committed bytes and frame_ is the length of the frame Next last found complete, which
 * Consume uses to shift the rest down. Next checks the length, then the CRC (except in fuzzing
 * builds), and then inflates; Split works on the resulting payload without any reader state.
 */
#include "net/FrameReader.h"

#include "net/Crc32.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace net {

namespace {

std::uint32_t Get_U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Spare bytes after both buffers, so that a parser that reads ahead in
// blocks never leaves them.
constexpr std::size_t kPadding = 64;

} // namespace

struct FrameReader::Inflater {
    z_stream stream{};
    Inflater() {
        if (inflateInit(&stream) != Z_OK)
            throw std::runtime_error("inflateInit failed");
    }
    ~Inflater() { inflateEnd(&stream); }
};

FrameReader::FrameReader(std::size_t frame_limit, std::size_t inflate_limit)
    : frame_limit_(frame_limit), inflate_limit_(inflate_limit),
      buffer_(new std::uint8_t[frame_limit + kPadding]()),
      inflated_(new std::uint8_t[inflate_limit + kPadding]()), inflater_(std::make_unique<Inflater>()) {
    if (frame_limit < 8)
        throw std::invalid_argument("FrameReader: a frame needs at least 8 bytes");
}

FrameReader::~FrameReader() = default;

std::span<std::uint8_t> FrameReader::Free_Space() {
    return {buffer_.get() + size_, frame_limit_ - size_};
}

void FrameReader::Commit(std::size_t count) {
    if (count > frame_limit_ - size_)
        throw std::out_of_range("FrameReader: more bytes than the free space");
    size_ += count;
}

FrameReader::Result FrameReader::Next() {
    Result r;
    // Stays 0 unless a whole frame is found, so a Consume after Need_More drops nothing.
    frame_ = 0;
    if (size_ < 4)
        return r;
    std::uint32_t word = Get_U32(buffer_.get());
    std::size_t n = word & 0x7FFFFFFFu;
    // Tested before the rest arrives, because a frame that cannot fit would fill the buffer and
    // never complete. With a limit of 2048, n = 2040 fits and 2041 is refused.
    if (n + 8 > frame_limit_) {
        r.Kind = Error;
        r.Error = "frame of " + std::to_string(n + 8) + " bytes is larger than the " +
                  std::to_string(frame_limit_) + "-byte receive buffer";
        return r;
    }
    if (size_ < n + 8)
        return r;
    // Set before the CRC check so that Consume can step over a damaged frame.
    frame_ = n + 8;
    std::span<const std::uint8_t> payload(buffer_.get() + 8, n);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer could never forge a CRC; without the check it reaches the decoder.
    if (Crc32::Compute(std::span<const std::uint8_t>(buffer_.get(), n + 8), 8, n + 8) !=
        Get_U32(buffer_.get() + 4)) {
        r.Kind = Crc_Error;
        return r;
    }
#endif
    if ((word >> 28) != 0) {
        std::size_t inflated = Inflate(payload, r.Error);
        // Tests the text, not the count, because a stream may validly inflate to 0 bytes.
        if (!r.Error.empty()) {
            r.Kind = Error;
            return r;
        }
        payload = {inflated_.get(), inflated};
    }
    r.Kind = Frame;
    r.Payload = payload;
    return r;
}

std::size_t FrameReader::Consume() {
    if (frame_ >= size_) {
        size_ = 0;
    } else {
        // With 150 bytes held and a frame of 108, the last 42 move to the front; the ranges may
        // overlap, hence memmove.
        std::memmove(buffer_.get(), buffer_.get() + frame_, size_ - frame_);
        size_ -= frame_;
    }
    frame_ = 0;
    return size_;
}

std::size_t FrameReader::Inflate(std::span<const std::uint8_t> in, std::string& error) {
    z_stream& z = inflater_->stream;
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = inflated_.get();
    z.avail_out = static_cast<uInt>(inflate_limit_);
    int rc = inflate(&z, Z_FINISH);
    if (rc == Z_STREAM_END)
        return z.total_out;
    // Z_BUF_ERROR covers two cases: full output means the limit was hit, while free output means
    // the input ended early.
    if (rc == Z_BUF_ERROR && z.avail_out == 0)
        error = "inflated payload is larger than " + std::to_string(inflate_limit_) + " bytes";
    else if (rc == Z_BUF_ERROR)
        error = "zlib: incomplete compressed payload";
    else
        error = "zlib: " + (z.msg ? std::string(z.msg) : "error " + std::to_string(rc));
    return 0;
}

std::optional<Message> FrameReader::Split(std::span<const std::uint8_t> payload) {
    if (payload.size() < 6)
        return std::nullopt;
    std::size_t s = payload[0];
    std::size_t j = payload[1];
    std::int32_t b = static_cast<std::int32_t>(Get_U32(payload.data() + 2));
    // The sign is tested first, as a negative b would turn into a huge size_t. Lengths of 3, 5 and
    // 20 need 34 bytes; extra bytes after the body are ignored.
    if (b < 0 || 6 + s + j + static_cast<std::size_t>(b) > payload.size())
        return std::nullopt;
    auto text = [&](std::size_t at, std::size_t len) {
        return std::string_view(reinterpret_cast<const char*>(payload.data()) + at, len);
    };
    return Message{text(6, s), text(6 + s, j), text(6 + s + j, static_cast<std::size_t>(b))};
}

} // namespace net
