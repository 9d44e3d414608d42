#include "net/TSocket.h"

#include "engine/Debug.h"
#include "engine/FrameNotes.h"
#include "net/FrameEncoder.h"
#include "net/FrameInput.h"

#include <asio.hpp>

#include <atomic>
#include <cerrno>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using engine::Debug;

namespace {

struct CmdEvent_List {
    std::mutex lock;
    std::vector<std::shared_ptr<const TSocket::TCmdEvent_Data>> items;
};

CmdEvent_List& FCmdEvent_List() {
    static CmdEvent_List list;
    return list;
}

// The first item of a queue that another thread fills, taken out under its lock; none when empty.
template <class Queue> std::optional<typename Queue::value_type> Pop_Front(std::mutex& lock, Queue& queue) {
    std::lock_guard guard(lock);
    if (queue.empty())
        return std::nullopt;
    std::optional<typename Queue::value_type> item(std::move(queue.front()));
    queue.pop_front();
    return item;
}

std::string Errno_Text(int error) {
    return std::error_code(error, std::system_category()).message();
}

} // namespace

// One connection: made by Connect, ended by Close. The threads only use it
// while TSocket keeps it, and every path that lets go of it joins them first.
struct TSocket::Connection {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};

    std::mutex lock;           // the fields below
    int fd = -1;               // the connected socket, taken out of asio
    bool connect_done = false; // the connect completion has run
    bool abort_posted = false;
    bool close_started = false;
    bool shut = false;
    std::thread completion; // runs io until the connect completes
    std::thread receiver;   // SocketReceive
    std::mutex send_lock;   // keeps fd open during a send

    std::atomic<bool> connected{false};
    std::atomic<bool> closing{false}; // closed on request: the receive thread ends quietly

    explicit Connection(TSocket& owner)
        : input([&owner](std::shared_ptr<TBase_Cmd> cmd) { owner.Queue_Cmd(std::move(cmd)); }) {}

    // The reassembly buffer: a new connection always starts empty.
    net::FrameInput input;
};

struct TSocket::Sender {
    net::FrameEncoder encoder;
};

TSocket::TSocket() : FSender(std::make_unique<Sender>()) {}

TSocket::~TSocket() {
    if (auto conn = Current()) {
        conn->closing = true;
        Close(conn.get(), 0);
    }
}

std::shared_ptr<TSocket::Connection> TSocket::Current() {
    std::lock_guard guard(FSocket_Lock);
    return FSocket;
}

bool TSocket::IsConnected() {
    auto conn = Current();
    if (!conn) {
        Debug::Log("FSocket==null");
        return false;
    }
    bool connected = conn->connected;
    Debug::Log(connected ? "True" : "False");
    return connected;
}

int TSocket::Connect(const std::string& address, int port) {
    if (IsConnected())
        return 1;
    FAddress = address;
    FPort = port;
    // An earlier connection (closed, lost or still connecting) ends here, threads and all.
    if (auto old = Current()) {
        old->closing = true;
        Close(old.get(), 0);
    }
    auto fail = [this](std::string text) {
        Queue_Event(TSocketEventArgs(EventID::OnConnect_Err, std::move(text)));
        return -1;
    };
    if (port < 0 || port > 65535)
        return fail("port " + std::to_string(port) + " is out of range");

    asio::error_code ec;
    asio::ip::address ip;
    static const std::regex dotted_quad(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    if (std::regex_search(address, dotted_quad)) {
        ip = asio::ip::make_address(address, ec);
        if (ec)
            return fail(ec.message());
    } else {
        asio::io_context io;
        asio::ip::tcp::resolver resolver(io);
        auto results =
            resolver.resolve(address, std::to_string(port), asio::ip::resolver_base::numeric_service, ec);
        if (ec)
            return fail(ec.message());
        if (results.empty()) // else the caller would wait for an event that never comes
            return fail("no address for " + address);
        ip = results.begin()->endpoint().address();
    }

    auto conn = std::make_shared<Connection>(*this);
    asio::ip::tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    conn->socket.open(endpoint.protocol(), ec);
    if (ec)
        return fail(ec.message());
    {
        std::lock_guard guard(FSocket_Lock);
        FSocket = conn;
    }
    Connection* raw = conn.get();
    conn->socket.async_connect(endpoint, [this, raw](const asio::error_code& error) {
        ConnectionCallback(raw, error ? (error == asio::error::operation_aborted ? 2 : 1) : 0);
    });
    std::lock_guard guard(conn->lock);
    conn->completion = std::thread([raw] { raw->io.run(); });
    return 0;
}

// On the completion thread. outcome: 0 connected, 1 socket error, 2 aborted.
void TSocket::ConnectionCallback(Connection* conn, int outcome) {
    if (outcome == 0) {
        std::lock_guard guard(conn->lock);
        conn->connect_done = true;
        if (conn->close_started)
            return; // closed while connecting; Close ends the asio socket
        asio::error_code ec;
        int fd = conn->socket.release(ec);
        if (!ec) {
            // asio left the socket non-blocking for the connect; the receive thread blocks.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            conn->fd = fd;
            conn->connected = true;
            Queue_Event(TSocketEventArgs(EventID::OnConnected));
            conn->receiver = std::thread([this, conn] { SocketReceive(conn); });
            return;
        }
    } else {
        std::lock_guard guard(conn->lock);
        conn->connect_done = true;
        if (conn->close_started)
            return;
        if (outcome == 1)
            Queue_Event(TSocketEventArgs(EventID::OnConnect_Err, "ConnectionRefused"));
    }
    Close(conn, 0);
}

// The receive thread of one connection.
void TSocket::SocketReceive(Connection* conn) {
    std::string failure;
    for (;;) {
        auto space = conn->input.Free_Space();
        ssize_t n = ::recv(conn->fd, space.data(), space.size(), 0);
        int error = errno;
        if (n < 0 && error == EINTR)
            continue;
        if (conn->closing)
            return;
        Debug::Log("=============>" + std::to_string(n));
        if (n < 1) {
            failure = n == 0 ? "連線失敗!!!" : Errno_Text(error);
            break;
        }
        if (!conn->input.Received(static_cast<std::size_t>(n), failure))
            break;
    }
    if (conn->closing)
        return;
    // Not connected before the event is seen: a handler that connects again at
    // once must not be told it is still connected.
    conn->connected = false;
    Queue_Event(TSocketEventArgs(EventID::OnConnect_Lost, "ReceiveData" + failure));
    Close(conn, 0);
}

// From any of the three threads; never joins the calling thread.
void TSocket::Close(Connection* conn, int timeout) {
    auto self = std::this_thread::get_id();
    std::thread receiver;
    std::thread completion;
    {
        std::lock_guard guard(conn->lock);
        conn->close_started = true;
        conn->connected = false;
        if (conn->fd >= 0 && !conn->shut) {
            ::shutdown(conn->fd, SHUT_RD); // wakes the blocking receive
            conn->shut = true;
        }
        if (!conn->connect_done && !conn->abort_posted) {
            // Ends the pending connect on its own thread, which then finishes.
            asio::post(conn->io, [conn] {
                asio::error_code ec;
                conn->socket.close(ec);
            });
            conn->abort_posted = true;
        }
        if (conn->receiver.joinable() && conn->receiver.get_id() != self)
            receiver = std::move(conn->receiver);
        if (conn->completion.joinable() && conn->completion.get_id() != self)
            completion = std::move(conn->completion);
    }
    if (receiver.joinable())
        receiver.join();
    if (completion.joinable())
        completion.join();
    std::lock_guard send_guard(conn->send_lock);
    std::lock_guard guard(conn->lock);
    if (conn->fd >= 0) {
        linger l{1, timeout};
        ::setsockopt(conn->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(conn->fd);
        conn->fd = -1;
    }
}

void TSocket::Disconnect(int timeout) {
    auto conn = Current();
    if (!conn)
        return;
    conn->closing = true;
    Close(conn.get(), timeout < 0 ? 0 : timeout);
}

void TSocket::Discount() {
    auto conn = Current();
    if (!conn || !conn->connected)
        return;
    conn->closing = true;
    {
        std::lock_guard guard(conn->lock);
        if (conn->fd >= 0 && !conn->shut) {
            ::shutdown(conn->fd, SHUT_RDWR);
            conn->shut = true;
        }
    }
    Close(conn.get(), 0);
    std::lock_guard guard(FSocket_Lock);
    if (FSocket == conn)
        FSocket.reset();
}

void TSocket::Send_Cmd(const TBase_Cmd& cmd) {
    if (!IsConnected()) {
        if (auto conn = Current()) {
            conn->closing = true;
            Close(conn.get(), 0);
        }
        return;
    }
    auto conn = Current();
    auto& encoder = FSender->encoder;
    auto frame = encoder.Encode(cmd);
    bool sent = !frame.empty();
    if (sent) {
        std::lock_guard guard(conn->send_lock);
        int fd = conn->fd; // only Close changes it, under send_lock
        std::size_t done = 0;
        while (sent && done < frame.size()) {
            ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            sent = n > 0;
            if (sent)
                done += static_cast<std::size_t>(n);
        }
    }
    Debug::Log(std::to_string(encoder.Payload_Length()) + " " + std::to_string(encoder.Word()) + " " +
               std::to_string(encoder.Crc()));
    if (!sent)
        Debug::Log("send message error");
}

void TSocket::Queue_Event(TSocketEventArgs e) {
    std::lock_guard guard(FEventQueue_Lock);
    FEventQueue.push_back(std::move(e));
}

void TSocket::Queue_Cmd(std::shared_ptr<TBase_Cmd> cmd) {
    std::lock_guard guard(FCmdQueue_Lock);
    FCmdQueue.push_back(std::move(cmd));
}

void TSocket::Update() {
    // One item at a time, delivered outside the lock: the receive thread
    // never waits for a handler, and a handler that throws leaves the rest queued.
    while (auto e = Pop_Front(FEventQueue_Lock, FEventQueue)) {
        Debug::Log(TSocketEventArgs::Name(e->ID));
        OnSocketEvent(*this, *e);
    }
    while (auto item = Pop_Front(FCmdQueue_Lock, FCmdQueue)) {
        const std::shared_ptr<TBase_Cmd>& cmd = *item;
        std::shared_ptr<const TCmdEvent_Data> handler;
        {
            auto& list = FCmdEvent_List();
            std::lock_guard guard(list.lock);
            for (const auto& item : list.items) {
                if (item->Cmd_Id == cmd->Cmd_Id) {
                    handler = item;
                    break;
                }
            }
        }
        if (handler && handler->Func) {
            const engine::FrameNotes::Timed noted("network message");
            handler->Func(cmd);
        }
    }
}

void TSocket::Add_CmdEvent(std::string_view cmd_id, THandler func) {
    auto& list = FCmdEvent_List();
    std::lock_guard guard(list.lock);
    for (const auto& item : list.items) {
        if (item->Cmd_Id == cmd_id)
            return;
    }
    list.items.push_back(
        std::make_shared<const TCmdEvent_Data>(TCmdEvent_Data{std::string(cmd_id), std::move(func)}));
}
