#pragma once

// A TCP relay on 127.0.0.1 between a client and a server, so that a test can
// cut the client's connection as a lost network would: both ends see their
// socket close, and the relay takes the client's next connection as before.

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class Loopback_Proxy {
public:
    // Relays every connection to 127.0.0.1:target_port.
    explicit Loopback_Proxy(int target_port);
    ~Loopback_Proxy();
    Loopback_Proxy(const Loopback_Proxy&) = delete;
    Loopback_Proxy& operator=(const Loopback_Proxy&) = delete;

    // The port the clients connect to (0 when the relay could not listen).
    int Port() const { return port_; }
    // Closes every relayed connection, on both sides.
    void Cut();
    // Connections relayed so far.
    int Accepted() const { return accepted_; }

private:
    void Run();
    void Accept();
    void Wake();
    // Copies what arrived from `from` to `to`; false when `from` is done.
    static bool Relay(int from, int to);

    int target_port_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> accepted_{0};
    std::vector<std::pair<int, int>> pairs_; // (client, server); relay thread only
    std::thread thread_;
};

} // namespace test_support
