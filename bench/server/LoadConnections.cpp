/*
 * Drives many client sockets from one epoll loop, so a single thread can load the server. Run
 * opens the sockets in small batches and hands each ready one to OnEvent, which finishes the
 * connect, reads bytes, cuts them into frames and passes decoded messages to the derived class's
 * hooks. Send appends to the connection's out buffer and Flush writes what the socket takes. The
 * connections share one FReader, refilled for each frame. Socket and frame errors end in Lose,
 * which counts a connection once.
 */
#include "bench/server/LoadConnections.h"

#include "net/FrameEncoder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

LoadConnections::LoadConnections(int port, std::size_t count)
    : FPort(port), FEpoll(epoll_create1(0)), FConns(count), FReader(net::FrameReader::Client_Frame_Limit) {
    // The answer to a ping is the same on every connection, so it is encoded once and reused.
    net::FrameEncoder enc;
    auto ping = enc.Encode("TClient_Service", "TEvent_Ping",
                           "{\"Cmd_Id\":\"TClient_Service\",\"Job_Id\":\"TEvent_Ping\"}");
    FPing.assign(reinterpret_cast<const char*>(ping.data()), ping.size());
}

LoadConnections::~LoadConnections() {
    for (auto& c : FConns)
        if (c.fd >= 0)
            close(c.fd);
    if (FEpoll >= 0)
        close(FEpoll);
}

void LoadConnections::Run(int core, const std::atomic<bool>& stop, int opens_per_ms) {
    if (core >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    std::size_t next_open = 0;
    std::vector<epoll_event> events(1024);
    auto last_tick = Clock::now();
    while (!stop) {
        for (int k = 0; k < opens_per_ms && next_open < FConns.size(); ++k)
            Open(next_open++);
        // The 1 ms timeout keeps the opening of connections and OnTick going while no socket has
        // events.
        int n = epoll_wait(FEpoll, events.data(), static_cast<int>(events.size()), 1);
        for (int e = 0; e < n; ++e)
            OnEvent(events[e].data.u32, events[e].events);
        auto now = Clock::now();
        if (now - last_tick >= std::chrono::milliseconds(1)) {
            last_tick = now;
            OnTick(now);
        }
    }
}

void LoadConnections::Open(std::size_t index) {
    Conn& c = FConns[index];
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (c.fd < 0)
        return Lose(index);
    int one = 1;
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(FPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is non-blocking, so the outcome arrives through epoll: EPOLLOUT on success,
    // EPOLLERR or EPOLLHUP on a refusal.
    connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    ev.data.u32 = static_cast<std::uint32_t>(index);
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, c.fd, &ev);
}

void LoadConnections::Lose(std::size_t index) {
    Conn& c = FConns[index];
    if (c.closed)
        return;
    // Set before OnLost runs, so a Send from that hook does nothing and a second Lose is not
    // counted.
    c.closed = true;
    ++FLost;
    if (c.fd >= 0) {
        epoll_ctl(FEpoll, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        // The system may give the same number to a new socket, so the destructor must not close it
        // again.
        c.fd = -1;
    }
    OnLost(index);
}

void LoadConnections::Send(std::size_t index, std::string_view frame) {
    Conn& c = FConns[index];
    if (c.closed)
        return;
    c.out += frame;
    Flush(index);
}

void LoadConnections::Flush(std::size_t index) {
    Conn& c = FConns[index];
    while (!c.closed && !c.out.empty()) {
        auto n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN)
                return;
            return Lose(index);
        }
        c.out.erase(0, static_cast<std::size_t>(n));
    }
}

void LoadConnections::OnEvent(std::size_t index, std::uint32_t events) {
    Conn& c = FConns[index];
    // A hook run for an earlier event of the same batch may have sent on this connection and lost
    // it.
    if (c.closed)
        return;
    if (events & (EPOLLERR | EPOLLHUP))
        return Lose(index);
    if (!c.connected && (events & EPOLLOUT)) {
        c.connected = true;
        // Epoll is level-triggered here: with EPOLLOUT left on, an idle writable socket would end
        // every wait at once.
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u32 = static_cast<std::uint32_t>(index);
        epoll_ctl(FEpoll, EPOLL_CTL_MOD, c.fd, &ev);
        OnConnected(index);
    }
    if (events & EPOLLIN)
        Read(index);
    else if (events & EPOLLRDHUP)
        return Lose(index);
    if (!c.closed && !c.out.empty())
        Flush(index);
}

void LoadConnections::Read(std::size_t index) {
    Conn& c = FConns[index];
    char buf[8192];
    for (;;) {
        auto n = recv(c.fd, buf, sizeof buf, 0);
        if (n == 0)
            return Lose(index);
        if (n < 0) {
            if (errno != EAGAIN)
                return Lose(index);
            break;
        }
        c.in.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    // The first word holds the payload length without its top bit, after an 8-byte header:
    // 0x80000010 means 16 bytes, so the frame takes 24. An incomplete frame stays in the buffer
    // for the next read. The buffer is trimmed once after the loop, because the views given to
    // OnFrame point into it.
    while (!c.closed && c.in.size() - at >= 8) {
        std::uint32_t word;
        std::memcpy(&word, c.in.data() + at, 4);
        std::size_t len = 8 + (word & 0x7fffffffu);
        if (c.in.size() - at < len)
            break;
        OnFrame(index, std::string_view(c.in.data() + at, len));
        at += len;
    }
    if (!c.closed)
        c.in.erase(0, at);
}

void LoadConnections::OnFrame(std::size_t index, std::string_view frame) {
    // Whatever the previous frame left, perhaps from another connection, must go first; the reader
    // then holds exactly one whole frame.
    FReader.Clear();
    auto space = FReader.Free_Space();
    if (frame.size() > space.size())
        return Lose(index); // over the client's frame bound
    std::memcpy(space.data(), frame.data(), frame.size());
    FReader.Commit(frame.size());
    auto r = FReader.Next();
    if (r.Kind != net::FrameReader::Frame)
        return Lose(index);
    auto m = net::FrameReader::Split(r.Payload);
    if (!m)
        return Lose(index);
    if (m->Job_Id == "TEvent_Ping")
        return Send(index, FPing);
    OnMessage(index, *m);
}

} // namespace bench
