#pragma once

#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "net/Record.h"
#include "net/TBase_Cmd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

// A small TCP server on 127.0.0.1 (ephemeral port) that speaks the wire
// frame, for tests that drive a client over a real socket. It serves one
// connection at a time, on the calling thread; every wait has a timeout.
//
//   test_support::FrameServer server;
//   socket.Connect("127.0.0.1", server.Port());
//   ASSERT_TRUE(server.Accept());
//   server.Send_Record(reply);                        // one framed record
//   server.Send_Split(bytes, {3, 10}, 20ms);          // cut after byte 3 and 10, pausing between
//   auto req = server.Read_Record<TReq_Login>();      // the next frame the client sent
//   server.Close();                                   // the client sees the peer close
class FrameServer {
public:
    struct Message {
        std::string Cmd_Id;
        std::string Job_Id;
        std::string Body;
    };

    FrameServer();
    ~FrameServer();
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

    int Port() const { return port_; }

    // Waits for the next client; false on timeout. An earlier connection is closed.
    bool Accept(std::chrono::milliseconds timeout = 5s);
    bool Connected() const { return fd_ >= 0; }
    int Accepted() const { return accepted_; }

    // Raw bytes, in one write.
    bool Send(std::span<const std::uint8_t> bytes);
    // Raw bytes cut at the given offsets (ascending), with a pause after each piece.
    bool Send_Split(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& cuts,
                    std::chrono::milliseconds pause = 20ms);
    bool Send_Record(const TBase_Cmd& cmd);
    bool Send_Message(std::string_view cmd_id, std::string_view job_id, std::string_view body,
                      bool compress = true);

    // Frames built as the server would send them.
    static std::vector<std::uint8_t> Frame(const TBase_Cmd& cmd);
    static std::vector<std::uint8_t> Frame(std::string_view cmd_id, std::string_view job_id,
                                           std::string_view body, bool compress = true);

    // The next frame the client sent; none on timeout, close or a bad frame.
    std::optional<Message> Read_Message(std::chrono::milliseconds timeout = 5s);
    template <class R> std::optional<R> Read_Record(std::chrono::milliseconds timeout = 5s) {
        auto m = Read_Message(timeout);
        if (!m || m->Job_Id != R().Job_Id)
            return std::nullopt;
        R record;
        net::From_Json(record, m->Body);
        return record;
    }

    // True once the client has closed its side (reads give end of stream or reset).
    bool Wait_Client_Closed(std::chrono::milliseconds timeout = 5s);

    // Ends the connection: Close with FIN, Reset with RST.
    void Close();
    void Reset();

private:
    bool Wait_Readable(int fd, std::chrono::milliseconds timeout);
    int listen_fd_ = -1;
    int fd_ = -1;
    int port_ = 0;
    int accepted_ = 0;
    net::FrameReader reader_;
};

} // namespace test_support
