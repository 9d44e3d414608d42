/*
 * Runs the server end of the wire frame on the test's own thread. Accept replaces the current
 * connection; the Send functions then write raw or framed bytes, and Read_Message assembles the
 * client's frames from whatever pieces recv returns. Both directions share fd_, where -1 means no
 * connection. reader_ keeps received bytes between calls and is emptied by Accept, not by Close.
 * Frame only encodes, so a test can build bytes without a connection and cut them up before
 * sending.
 */
#include "support/FrameServer.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace test_support {

FrameServer::FrameServer() : reader_(65536 + 8) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0)
        throw std::runtime_error("FrameServer: socket failed");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // Once the socket listens, the kernel completes handshakes by itself, so a client can connect
    // before Accept is called on the same thread.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0)
        throw std::runtime_error("FrameServer: bind or listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

FrameServer::~FrameServer() {
    Close();
    ::close(listen_fd_);
}

bool FrameServer::Wait_Readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

bool FrameServer::Accept(std::chrono::milliseconds timeout) {
    // The earlier connection ends even when no new client arrives in time.
    Close();
    if (!Wait_Readable(listen_fd_, timeout))
        return false;
    fd_ = ::accept(listen_fd_, nullptr, nullptr);
    if (fd_ < 0)
        return false;
    // Without TCP_NODELAY the kernel may hold back a small piece until the previous one is
    // acknowledged, which could join pieces that Send_Split keeps apart.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    reader_.Clear();
    ++accepted_;
    return true;
}

bool FrameServer::Send(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished
        // client an error return, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool FrameServer::Send_Split(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& cuts,
                             std::chrono::milliseconds pause) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        // Skipping cuts that do not move forward or lie at the end avoids empty pieces: for 20
        // bytes, cuts {3, 3, 10, 25} give pieces of 3, 7 and 10 bytes.
        if (cut <= from || cut >= bytes.size())
            continue;
        if (!Send(bytes.subspan(from, cut - from)))
            return false;
        from = cut;
        std::this_thread::sleep_for(pause);
    }
    return Send(bytes.subspan(from));
}

std::vector<std::uint8_t> FrameServer::Frame(const TBase_Cmd& cmd) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode(cmd);
    return {f.begin(), f.end()};
}

std::vector<std::uint8_t> FrameServer::Frame(std::string_view cmd_id, std::string_view job_id,
                                             std::string_view body, bool compress) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode(cmd_id, job_id, body, compress);
    return {f.begin(), f.end()};
}

bool FrameServer::Send_Record(const TBase_Cmd& cmd) {
    return Send(Frame(cmd));
}

bool FrameServer::Send_Message(std::string_view cmd_id, std::string_view job_id, std::string_view body,
                               bool compress) {
    return Send(Frame(cmd_id, job_id, body, compress));
}

std::optional<FrameServer::Message> FrameServer::Read_Message(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // One recv can bring several frames, so buffered ones are returned first, without touching
        // the socket.
        auto r = reader_.Next();
        if (r.Kind == net::FrameReader::Frame) {
            auto m = net::FrameReader::Split(r.Payload);
            std::optional<Message> out;
            if (m)
                out = Message{std::string(m->Cmd_Id), std::string(m->Job_Id), std::string(m->Body)};
            // The strings above are copied before the frame is consumed. A frame that Split
            // rejects is consumed too, so the next call moves on.
            reader_.Consume();
            return out;
        }
        if (r.Kind != net::FrameReader::Need_More)
            return std::nullopt;
        // This can turn negative, which poll would take as no time limit, so it is clamped to 0
        // below.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // Past the deadline it still takes what has already arrived.
        if (fd_ < 0 || !Wait_Readable(fd_, std::max(left, std::chrono::milliseconds(0))))
            return std::nullopt;
        auto space = reader_.Free_Space();
        ssize_t n = ::recv(fd_, space.data(), space.size(), 0);
        if (n <= 0)
            return std::nullopt;
        reader_.Commit(static_cast<std::size_t>(n));
    }
}

bool FrameServer::Wait_Client_Closed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint8_t scratch[4096];
    while (fd_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Wait_Readable(fd_, left))
            return false;
        // Pending data is read and dropped, because the end of the stream is only reported after
        // it.
        if (::recv(fd_, scratch, sizeof scratch, 0) <= 0)
            return true;
    }
    return true;
}

void FrameServer::Close() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_WR);
        ::close(fd_);
        fd_ = -1;
    }
}

void FrameServer::Reset() {
    if (fd_ >= 0) {
        // Linger switched on with zero seconds makes close drop unsent data and send RST.
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace test_support
