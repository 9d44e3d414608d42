/*
 * Implements a blocking protocol client on one loopback socket. Outgoing commands are encoded and
 * written whole, while incoming bytes gather in FReader until Next can take a frame from them.
 * Silent and WaitClosed are loops over Next that drop the messages they pass, so pings are still
 * counted and answered while they wait. FClosed is set when the server ends the connection and
 * also when a frame is unacceptable; in the second case frame_error says why.
 */
#include "TestClient.h"

#include "engine/Debug.h"
#include "lobby/TTitle_Cmds.h"
#include "net/FrameEncoder.h"
#include "session/TClient_Cmds.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace server::test {

TestClient::TestClient(int port, int receive_buffer) : FReader(net::FrameReader::Client_Frame_Limit) {
    FFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The size is set before connecting because TCP settles its window scaling during the
    // handshake.
    if (receive_buffer > 0)
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to the server");
    // Small commands go out at once instead of waiting to be joined with later ones.
    int one = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TestClient::~TestClient() {
    ::close(FFd);
}

void TestClient::Send(const TBase_Cmd& cmd) {
    net::FrameEncoder encoder;
    SendRaw(encoder.Encode(cmd));
}

// send may take just part of the bytes, so the loop goes on from where it stopped. A broken
// connection ends it quietly: MSG_NOSIGNAL keeps SIGPIPE from killing the test process, and the
// caller gets no error.
void TestClient::SendRaw(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto n = ::send(FFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Frames already buffered are handed out before the clock or the socket is looked at. One recv may
// bring several frames, and they can still be taken after the server has closed or the time is up.
std::optional<TestClient::Received> TestClient::Next(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (FReader.Size() > 0) {
            auto r = FReader.Next();
            if (r.Kind == net::FrameReader::Error) {
                frame_error = r.Error;
                FClosed = true;
                return std::nullopt;
            }
            if (r.Kind == net::FrameReader::Frame) {
                // The mask keeps bits 31 to 27, of which just bit 31 may be set. 0x80000210
                // passes; 0x00000210 (not compressed) and 0xC0000210 (bit 30 also set) are
                // refused.
                if (auto word = FrontWord(); (word & 0xF8000000u) != 0x80000000u) {
                    frame_error =
                        "a frame sent without compression (length word " + std::to_string(word) + ")";
                    FClosed = true;
                    return std::nullopt;
                }
                auto m = net::FrameReader::Split(r.Payload);
                Received got;
                if (m) {
                    got.Cmd_Id = m->Cmd_Id;
                    got.Job_Id = m->Job_Id;
                    got.Body = m->Body;
                }
                // The frame leaves the buffer here, so FrontWord and the copies into got have to
                // come first.
                FReader.Consume();
                if (got.Cmd_Id == TClient_Service_Id)
                    got.Record = TClient_Service_Decoders().Decode(got.Job_Id, got.Body);
                else if (got.Cmd_Id == "TTitle_Service")
                    got.Record = TTitle_Service_Decoders().Decode(got.Job_Id, got.Body);
                // A ping is counted even when it is left unanswered, and it is returned to the
                // caller like other messages.
                if (got.Job_Id == "TEvent_Ping") {
                    ++pings_seen;
                    if (answer_pings)
                        Send(TEvent_Ping());
                }
                return got;
            }
            // A frame with a bad checksum is dropped without ending the connection, and the search
            // goes on with the next one.
            if (r.Kind == net::FrameReader::Crc_Error) {
                FReader.Consume();
                continue;
            }
        }
        if (FClosed)
            return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        auto space = FReader.Free_Space();
        auto n = ::recv(FFd, space.data(), space.size(), 0);
        if (n <= 0) {
            FClosed = true;
            continue;
        }
        FReader.Commit(static_cast<std::size_t>(n));
    }
}

// Reads the length word lowest byte first: 10 02 00 80 gives 0x80000210. Call it before Consume,
// while a whole frame is in the buffer.
std::uint32_t TestClient::FrontWord() {
    // The frame that Next returned starts the reader's buffer, which ends
    // where its free space begins.
    const std::uint8_t* p = FReader.Free_Space().data() - FReader.Size();
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Messages with other names are thrown away. A connection that closes early also counts as
// silence.
bool TestClient::Silent(const std::string& job, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        auto m = Next(left);
        if (!m)
            return true;
        if (m->Job_Id == job)
            return false;
    }
}

// Messages are read and dropped until FClosed is set, so a frame error also ends the wait with
// true.
bool TestClient::WaitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!FClosed) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        Next(left);
    }
    return true;
}

} // namespace server::test
