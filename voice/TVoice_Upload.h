#pragma once

#include "engine/AudioClip.h"
#include "engine/HttpRequest.h"
#include "engine/Sequence.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The way of a recorded voice message to the other players: silence trimmed,
// μ-law, one zlib compression, posted to the upload endpoint (11 attempts),
// and the address the endpoint answers sent to the game server with
// Req_Chat_Voice. Nothing is shown to the player: a message that cannot be
// sent is dropped.
class TVoice_Upload {
public:
    static constexpr float kSilence_Threshold = 0.025f;
    static constexpr int kBytes_Per_Sample =
        2; // what the endpoint expects, though a μ-law sample is one byte

    // The "Cmd" member of the form: {"Token", "Frequency", "Channels", "Bytes_Per_Sample"} in this order.
    static std::string Cmd(const std::string& token, int frequency, int channels);
    // The whole form, with the μ-law bytes compressed once.
    static engine::HttpForm Form(std::span<const std::uint8_t> mulaw, int frequency, int channels,
                                 const std::string& token);

    // What an upload came to: the address sent with Req_Chat_Voice, none when nothing was sent.
    struct TResult {
        std::optional<std::string> Voice_Url;
    };

    // Trims, encodes, uploads to the session's endpoint and sends the
    // address. Awaited as a child sequence; `out` must outlive it.
    static engine::Sequence Upload_Wave(engine::AudioClipPtr clip, TResult& out);
};
