/*
 * Turns received bytes into decoded records for the sink. Received commits the bytes, then takes
 * frames from the reader one at a time until it needs more or nothing is left; Handle splits and
 * decodes each good payload. A frame with a bad CRC or a null decode is logged and skipped, while
 * other failures return false and leave the frame unconsumed.
 */
#include "net/FrameInput.h"

#include "engine/Debug.h"
#include "net/TBase_Cmd.h"

namespace net {

FrameInput::FrameInput(Sink sink, std::size_t frame_limit) : reader_(frame_limit), sink_(std::move(sink)) {}

bool FrameInput::Received(std::size_t count, std::string& failure) {
    reader_.Commit(count);
    for (;;) {
        auto r = reader_.Next();
        if (r.Kind == FrameReader::Need_More)
            return true;
        if (r.Kind == FrameReader::Error) {
            failure = std::move(r.Error);
            return false;
        }
        if (r.Kind == FrameReader::Crc_Error)
            engine::Debug::Log("Crc32 Error!!!");
        else if (!Handle(r.Payload, failure))
            return false;
        // Comes after Handle, whose message views point into the reader's buffers.
        std::size_t left = reader_.Consume();
        if (left == 0)
            return true;
        engine::Debug::Log("Continue:" + std::to_string(left));
    }
}

bool FrameInput::Handle(std::span<const std::uint8_t> payload, std::string& failure) {
    auto message = FrameReader::Split(payload);
    if (!message) {
        failure = "payload of " + std::to_string(payload.size()) + " bytes is shorter than its lengths say";
        return false;
    }
    std::shared_ptr<TBase_Cmd> cmd;
    // Covers decoding only; an exception from the sink passes out through Received.
    try {
        cmd = TBase_Cmd::Deserialize(message->Cmd_Id, message->Job_Id, message->Body);
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
    if (!cmd) {
        engine::Debug::Log("TBase_Cmd:==null");
        engine::Debug::Log(message->Body);
        return true;
    }
    engine::Debug::Log("===> Rcv:" + cmd->Cmd_Id + "  " + cmd->Job_Id);
    engine::Debug::Log("    Data:" + std::string(message->Body));
    sink_(std::move(cmd));
    return true;
}

} // namespace net
