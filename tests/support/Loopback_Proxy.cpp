/*
 * Forwards bytes between client and server sockets on one relay thread, which polls the listener,
 * a wake pipe and both sockets of each pair. Cut and the destructor run on other threads: they set
 * an atomic flag, then write to the pipe so that poll returns at once. pairs_ has no lock, so the
 * destructor touches it only after joining the thread.
 */
#include "support/Loopback_Proxy.h"

#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

Loopback_Proxy::Loopback_Proxy(int target_port) : target_port_(target_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    // Reached only when every setup step worked; otherwise port_ stays 0 and no thread runs, which
    // Cut and the destructor allow for through joinable(). The thread starts last because Run uses
    // the listener and the pipe.
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
}

Loopback_Proxy::~Loopback_Proxy() {
    stop_ = true;
    Wake();
    if (thread_.joinable())
        thread_.join();
    for (auto [client, server] : pairs_) {
        ::close(client);
        ::close(server);
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

void Loopback_Proxy::Cut() {
    cut_ = true;
    Wake();
    // The cut is done once the relay thread has taken it.
    while (cut_ && thread_.joinable())
        std::this_thread::yield();
}

void Loopback_Proxy::Wake() {
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
    }
}

void Loopback_Proxy::Accept() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Loopback(target_port_);
    // When the target refuses, the client sees its connection open and then close, and accepted_
    // does not count it.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    pairs_.emplace_back(client, server);
    ++accepted_;
}

// Moves one chunk per call; poll reports the socket again while data remains, so 40000 bytes take
// at least three calls. An end or error on either side returns false, and Run then closes the
// pair.
bool Loopback_Proxy::Relay(int from, int to) {
    char chunk[16384];
    const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t k = ::send(to, chunk + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        sent += k;
    }
    return true;
}

void Loopback_Proxy::Run() {
    while (!stop_) {
        if (cut_) {
            for (auto [client, server] : pairs_) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                ::close(client);
                ::close(server);
            }
            pairs_.clear();
            // Cleared only after the sockets are closed, since Cut spins on this flag and returns
            // once it is false.
            cut_ = false;
        }
        // The listener is entry 0, the pipe entry 1, and pair i has entries 2 + 2i and 3 + 2i, so
        // pair 1 is at 4 and 5.
        std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (auto [client, server] : pairs_) {
            fds.push_back({client, POLLIN, 0});
            fds.push_back({server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[1].revents) {
            char drain[16];
            [[maybe_unused]] const ssize_t n = ::read(wake_[0], drain, sizeof drain);
        }
        std::vector<std::pair<int, int>> alive;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            auto [client, server] = pairs_[i];
            const bool ok = (!fds[2 + 2 * i].revents || Relay(client, server)) &&
                            (!fds[3 + 2 * i].revents || Relay(server, client));
            if (ok) {
                alive.push_back(pairs_[i]);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        pairs_ = std::move(alive);
        // New clients are taken last: a pair added earlier would have no entry in fds, or be lost
        // when alive replaces pairs_.
        if (fds[0].revents & POLLIN)
            Accept();
    }
}

} // namespace test_support
