/*
 * Assembles a frame in two buffers that are kept between calls. Both Encode overloads run the same
 * steps: Begin lays down the names behind a zeroed six-byte gap, the body is appended to payload,
 * and Finish fills in the body length, fills frame from offset 8 and then puts the length word and
 * CRC in front. The returned view points into frame, so a later call overwrites it.
 */
#include "net/FrameEncoder.h"

#include "net/Crc32.h"
#include "net/FastDeflate.h"
#include "net/TBase_Cmd.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace net {

namespace {

void Put_U32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

constexpr std::size_t kHeader = 6; // S, J, B

// One reused deflate stream.
struct Deflater {
    z_stream z{};
    Deflater(int level, int strategy) {
        if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK)
            throw std::runtime_error("deflateInit failed");
    }
    ~Deflater() { deflateEnd(&z); }
    // zlib's internal state belongs to this one z_stream, and a copy would end it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The deflated payload after the frame's 8 header bytes; its length, or 0.
    std::size_t Run(std::string& payload, std::vector<std::uint8_t>& frame) {
        uLong bound = deflateBound(&z, static_cast<uLong>(payload.size()));
        if (frame.size() < bound + 8)
            frame.resize(bound + 8);
        // Keeps the level, strategy and memory but restarts the stream and zeroes total_out, which
        // becomes the length returned below.
        deflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(payload.data());
        z.avail_in = static_cast<uInt>(payload.size());
        z.next_out = frame.data() + 8;
        z.avail_out = static_cast<uInt>(frame.size() - 8);
        if (::deflate(&z, Z_FINISH) != Z_STREAM_END)
            return 0;
        return z.total_out;
    }
};

} // namespace

struct FrameEncoder::Impl {
    // The parameters of zlib's compress(): default level, 15-bit window, memLevel 8.
    Deflater one_shot{Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY};
    std::unique_ptr<FastDeflate> fast; // the fast profile only
    std::string payload;               // S, J, B, service id, message name, body
    std::vector<std::uint8_t> frame;   // word, CRC, compressed payload
    std::uint32_t payload_length = 0;
    std::uint32_t word = 0;
    std::uint32_t crc = 0;

    explicit Impl(Profile profile) {
        if (profile == Profile::Fast)
            fast = std::make_unique<FastDeflate>();
    }

    // Starts the payload: room for S, J and B, then the two names.
    bool Begin(std::string_view cmd_id, std::string_view job_id) {
        // Each length goes into a single byte. A refusal comes before payload is touched, and the
        // accessors go on describing the previous frame.
        if (cmd_id.size() > 255 || job_id.size() > 255)
            return false;
        payload.clear();
        // B is not known until the body is there, so Finish writes it. For names of 3 and 5 bytes
        // the body starts at 14.
        payload.append(kHeader, '\0');
        payload[0] = static_cast<char>(cmd_id.size());
        payload[1] = static_cast<char>(job_id.size());
        payload.append(cmd_id);
        payload.append(job_id);
        return true;
    }

    std::span<const std::uint8_t> Finish(std::size_t body_start, bool compress) {
        std::size_t body_length = payload.size() - body_start;
        // Caps the whole payload at 0x7FFFFFFF bytes; B then stays non-negative as an int32, which
        // FrameReader::Split insists on.
        if (body_length > 0x7FFFFFFFu - body_start)
            return {};
        Put_U32(reinterpret_cast<std::uint8_t*>(payload.data()) + 2, static_cast<std::uint32_t>(body_length));
        payload_length = static_cast<std::uint32_t>(payload.size());
        // payload holds at least its six header bytes, so a length of 0 can only mean that deflate
        // failed.
        std::size_t n = compress ? Deflate() : Copy();
        if (n == 0)
            return {};
        word = static_cast<std::uint32_t>(n) | (compress ? 0x80000000u : 0u);
        // The first eight bytes still hold old contents here. FrameReader::Next calls Compute with
        // the same bounds, so the two must change together.
        crc = Crc32::Compute(std::span<const std::uint8_t>(frame.data(), n + 8), 8, n + 8);
        Put_U32(frame.data(), word);
        Put_U32(frame.data() + 4, crc);
        return {frame.data(), n + 8};
    }

    std::size_t Deflate() {
        if (fast) {
            std::size_t bound = FastDeflate::Bound(payload.size());
            if (frame.size() < bound + 8)
                frame.resize(bound + 8);
            std::size_t n = fast->Compress(
                {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}, frame.data() + 8);
            // 2040 bytes still pass, making a 2048-byte frame; at 2041 the one-shot stream
            // overwrites the result, and is used even if it is over the limit too.
            if (n <= Fast_Limit)
                return n;
        }
        return one_shot.Run(payload, frame);
    }

    std::size_t Copy() {
        if (frame.size() < payload.size() + 8)
            frame.resize(payload.size() + 8);
        std::memcpy(frame.data() + 8, payload.data(), payload.size());
        return payload.size();
    }
};

FrameEncoder::FrameEncoder(Profile profile) : impl_(std::make_unique<Impl>(profile)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
FrameEncoder::~FrameEncoder() = default;

std::span<const std::uint8_t> FrameEncoder::Encode(const TBase_Cmd& cmd) {
    if (!impl_->Begin(cmd.Cmd_Id, cmd.Job_Id))
        return {};
    // Taken before the body is appended, since Finish gets B as payload's growth past this point.
    std::size_t body_start = impl_->payload.size();
    cmd.Append_Json(impl_->payload);
    return impl_->Finish(body_start, true);
}

std::span<const std::uint8_t> FrameEncoder::Encode(std::string_view cmd_id, std::string_view job_id,
                                                   std::string_view body, bool compress) {
    if (!impl_->Begin(cmd_id, job_id))
        return {};
    std::size_t body_start = impl_->payload.size();
    impl_->payload.append(body);
    return impl_->Finish(body_start, compress);
}

std::uint32_t FrameEncoder::Payload_Length() const {
    return impl_->payload_length;
}
std::uint32_t FrameEncoder::Word() const {
    return impl_->word;
}
std::uint32_t FrameEncoder::Crc() const {
    return impl_->crc;
}

} // namespace net
