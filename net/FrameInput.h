#pragma once

#include "net/FrameReader.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

class TBase_Cmd;

namespace net {

// The receive side of a connection after the socket: reassembly, CRC,
// inflate, and decoding through TBase_Cmd::Deserialize, with the debug-log
// lines of each step. Every decoded record goes to the sink.
class FrameInput {
public:
    using Sink = std::function<void(std::shared_ptr<TBase_Cmd> cmd)>;

    explicit FrameInput(Sink sink, std::size_t frame_limit = FrameReader::Client_Frame_Limit);

    // Where the next receive writes; never empty between calls of Received.
    std::span<std::uint8_t> Free_Space() { return reader_.Free_Space(); }

    // Takes count bytes written into Free_Space and handles every frame they
    // complete. False when the connection must be dropped; failure then
    // says why (a frame too large, a payload that does not inflate or
    // split, a body the decoder refuses).
    bool Received(std::size_t count, std::string& failure);

    // Forgets buffered bytes, for a new connection.
    void Clear() { reader_.Clear(); }

private:
    bool Handle(std::span<const std::uint8_t> payload, std::string& failure);
    FrameReader reader_;
    Sink sink_;
};

} // namespace net
