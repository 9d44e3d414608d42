#pragma once

#include "TestSupport.h"
#include "net/FrameReader.h"
#include "net/TBase_Cmd.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace server::test {

// A bare protocol client for the server tests: a blocking socket, the
// client's own frame bound (so every frame the server sends is checked to
// fit in 2048 bytes), and the decoders of the services.
class TestClient {
public:
    // receive_buffer: the socket's receive buffer in bytes (0: the system's).
    explicit TestClient(int port, int receive_buffer = 0);
    ~TestClient();

    void Send(const TBase_Cmd& cmd);
    void SendRaw(std::span<const std::uint8_t> bytes);
    void SendRaw(const std::string& bytes) {
        SendRaw({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }

    struct Received {
        std::string Cmd_Id, Job_Id, Body;
        std::shared_ptr<TBase_Cmd> Record;
    };
    // The next message (answering pings unless told not to); none on timeout or close.
    std::optional<Received> Next(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // The next message named job, skipping others; null on timeout or close.
    template <class R>
    std::shared_ptr<R> Wait(const std::string& job,
                            std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return nullptr;
            auto m = Next(left);
            if (!m)
                return nullptr;
            if (m->Job_Id == job)
                return std::dynamic_pointer_cast<R>(m->Record);
        }
    }
    // True when nothing named job arrives within the time.
    bool Silent(const std::string& job, std::chrono::milliseconds timeout = std::chrono::milliseconds(300));
    // True when the server closes the connection within the time.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    bool answer_pings = true;
    int pings_seen = 0;
    // Set when the server sent a frame the client could not take, or one
    // without compression (the server always compresses, bit 31 only).
    std::string frame_error;

private:
    std::uint32_t FrontWord();

    int FFd = -1;
    net::FrameReader FReader;
    bool FClosed = false;
};

} // namespace server::test
