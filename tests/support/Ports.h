#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace test_support {

// A TCP port of 127.0.0.1 that was free a moment ago and where nothing
// listens now: a refused connection, or a port to hand a server.
inline int Free_Loopback_Port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A port of 127.0.0.1 where a connect neither completes nor fails for a
// while: a listener that never accepts, with its accept queue already full,
// so the kernel drops further connection requests and the connecting side
// keeps retrying.
class Stalled_Loopback_Port {
public:
    Stalled_Loopback_Port() {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(FListener, 0);
        socklen_t len = sizeof addr;
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        for (int i = 0; i < 2; ++i) { // the first fills the queue, the second waits behind it
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            FFillers.push_back(fd);
        }
    }
    ~Stalled_Loopback_Port() {
        for (int fd : FFillers)
            ::close(fd);
        ::close(FListener);
    }
    Stalled_Loopback_Port(const Stalled_Loopback_Port&) = delete;
    Stalled_Loopback_Port& operator=(const Stalled_Loopback_Port&) = delete;

    int Port() const { return FPort; }

private:
    int FListener = -1;
    int FPort = 0;
    std::vector<int> FFillers;
};

} // namespace test_support
