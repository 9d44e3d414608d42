#pragma once

#include "net/FrameReader.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Many client connections to the server on loopback, driven by one thread
// with epoll: opened gradually, frames cut from the byte stream, checked and
// inflated, keep-alive pings answered. A load program derives from it and
// says what each connection sends on connecting and on each message.
class LoadConnections {
public:
    using Clock = std::chrono::steady_clock;

    LoadConnections(int port, std::size_t count);
    virtual ~LoadConnections();
    LoadConnections(const LoadConnections&) = delete;
    LoadConnections& operator=(const LoadConnections&) = delete;

    // Runs until stop is set: opens up to opens_per_ms connections each
    // millisecond, then serves them. core < 0 leaves the thread unpinned.
    void Run(int core, const std::atomic<bool>& stop, int opens_per_ms = 1);

    std::size_t Count() const { return FConns.size(); }
    std::size_t Lost() const { return FLost; }

protected:
    // Queues the bytes (whole frames) for the connection and writes what the
    // socket takes.
    void Send(std::size_t index, std::string_view frame);
    bool Closed(std::size_t index) const { return FConns[index].closed; }

    virtual void OnConnected(std::size_t index) = 0;
    // Every message but the keep-alive ping, which is answered here.
    virtual void OnMessage(std::size_t index, const net::Message& message) = 0;
    virtual void OnLost(std::size_t /*index*/) {}
    // Once a loop round, at most every millisecond.
    virtual void OnTick(Clock::time_point /*now*/) {}

private:
    struct Conn {
        int fd = -1;
        bool connected = false;
        bool closed = false;
        std::string in;  // bytes of the frames being read
        std::string out; // bytes not yet written
    };

    void Open(std::size_t index);
    void Lose(std::size_t index);
    void Flush(std::size_t index);
    void OnEvent(std::size_t index, std::uint32_t events);
    void Read(std::size_t index);
    void OnFrame(std::size_t index, std::string_view frame);

    int FPort;
    int FEpoll = -1;
    std::vector<Conn> FConns;
    std::size_t FLost = 0;
    net::FrameReader FReader;
    std::string FPing;
};

} // namespace bench
