#include "server/GameServer.h"

#include "engine/Debug.h"
#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "net/TBase_Cmd.h"
#include "server/BufferPool.h"
#include "server/LogLimiter.h"
#include "server/RequestReader.h"
#include "server/Service.h"
#include "server/Settings.h"

#include <asio.hpp>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

namespace {

using Tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

// The server's frames: level 1 with the fixed codes (see FrameEncoder.h).
net::FrameEncoder& ThreadEncoder() {
    thread_local net::FrameEncoder encoder(net::FrameEncoder::Profile::Fast);
    return encoder;
}

// Where a network thread reads the bytes of a frame before they join it.
std::span<std::uint8_t> ThreadScratch() {
    thread_local std::array<std::uint8_t, 16 * 1024> scratch;
    return scratch;
}

// False (and logged, "server: <who>" first) when the frame is over the
// client's bound.
bool WithinBound(std::span<const std::uint8_t> frame, std::string_view who, std::string_view job) {
    if (!frame.empty() && frame.size() <= GameServer::kMaxSendFrame)
        return true;
    engine::Debug::Log("server: " + std::string(who) + std::string(job) + " not sent: its frame of " +
                       std::to_string(frame.size()) + " bytes is over the client's bound");
    return false;
}

} // namespace

// What the game thread has handed a connection and its I/O thread has not
// taken yet, in the order of the sends: messages still to be framed (service
// id, name and JSON body) and frames encoded already, each after an Entry
// header, back to back in one buffer from the server's pool. The game thread
// wakes the connection only when the outbox was empty, so the messages of
// one turn of the game (a table event and the prompt that follows it) are
// framed and written together.
struct Outbox {
    struct Entry {
        std::uint32_t cmd_length = 0; // 0: a frame encoded already
        std::uint32_t job_length = 0;
        std::uint32_t length = 0; // of the bytes after the header
        std::uint32_t may_drop = 0;
    };
    std::mutex lock;
    std::string text;

    // Starts an entry; true when the outbox was empty. An empty outbox takes
    // a buffer from the pool (an empty string still has a few bytes of room
    // of its own, which the first message outgrows at once).
    bool Begin(BufferPool& pool) {
        bool empty = text.empty();
        if (empty && text.capacity() < BufferPool::kFirstCapacity)
            text = pool.Take();
        text.append(sizeof(Entry), '\0');
        return empty;
    }
    // Ends the entry begun at `start` (the size of text before Begin).
    void End(std::size_t start, Entry entry) {
        entry.length = static_cast<std::uint32_t>(text.size() - start - sizeof(Entry));
        std::memcpy(text.data() + start, &entry, sizeof(Entry));
    }
};

// One client connection. Socket work runs on the connection's own strand;
// `session` belongs to the game thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(GameServer::Impl& server, Tcp::socket socket, int id);
    // A connection in this process: no socket; bytes come through Receive,
    // and what it is sent is framed and dropped.
    Connection(GameServer::Impl& server, int id);

    void Start();
    void ReadNext(); // any thread: read the next frame once the last one was handled
    // game thread: a frame encoded already; a message, framed and compressed
    // on the connection's thread.
    void Send(const std::string& frame, bool may_drop);
    void SendMessage(const TBase_Cmd& cmd);
    void Close(bool flush);
    void Receive(std::string bytes); // of an in-process connection

    Session session;

private:
    void Read();
    std::span<const std::uint8_t> ReadSome();
    void WaitReadable();
    void StartDeadline();
    void OnFrame();
    void Wake();
    void Flush();
    void Queue(std::string& batch, std::span<const std::uint8_t> frame, bool may_drop);
    void Write(std::string_view bytes);
    void WaitWritable();
    void Shutdown();
    void Lost(const std::string& why);

    GameServer::Impl& FServer;
    std::string FLabel; // "#id address:port": the I/O side's log name (the user id is the game thread's)
    std::string FWho;   // FLabel + ": "
    Strand FStrand;
    Tcp::socket FSocket;
    RequestReader FRequests;
    // What the socket gave past the frame being read, for the frames after
    // it: the socket is read this far ahead, so that a request (a few dozen
    // bytes) takes one read, and several that came together are all taken.
    // A waiting read keeps this buffer, not the thread's scratch, so it stays
    // queued with the socket's events and needs no re-arming per request.
    std::array<std::uint8_t, 256> FAhead;
    std::size_t FAheadFrom = 0, FAheadTo = 0;
    asio::steady_timer FDeadline; // of the frame being read, when it did not come in one piece
    std::uint64_t FFrames = 0;    // frames read, so that a late deadline knows its frame is done
    bool FDeadlineSet = false;
    int FBadFrames = 0;
    LogLimiter FLog; // the I/O side's lines
    Outbox FOutbox;
    std::string FUnsent; // what the socket did not take yet, from FSent on
    std::size_t FSent = 0;
    bool FWriting = false; // waiting until the socket takes FUnsent
    bool FCloseAfterWrites = false;
    bool FLost = false;
    bool FLocal = false;
    std::string FReceived; // an in-process connection's bytes not taken yet
};

struct GameServer::Impl {
    explicit Impl(const Settings& s)
        : settings(s), game(asio::make_strand(io)), acceptor(io), work(asio::make_work_guard(io)),
          unfinished(static_cast<std::size_t>(s.unfinished_frame_bytes)) {}

    const Settings& settings;
    asio::io_context io;
    Strand game;
    Tcp::acceptor acceptor;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::vector<std::thread> threads;
    std::vector<Service*> services;
    RequestReader::Budget unfinished; // the bytes of every connection's unfinished frames
    BufferPool buffers;               // of the connections' outboxes
    int port = 0;
    int next_id = 0;

    // game thread
    std::unordered_map<int, std::shared_ptr<Connection>> connections;
    std::unordered_map<int, int> users; // uid -> connection id
    std::map<TimerId, std::shared_ptr<asio::steady_timer>> timers;
    TimerId next_timer = 0;

    Service* FindService(std::string_view id) const {
        for (auto* s : services)
            if (s->Id() == id)
                return s;
        return nullptr;
    }

    void Accept();
    void Dispatch(const std::shared_ptr<Connection>& conn, std::shared_ptr<TBase_Cmd> cmd);
    void Closed(const std::shared_ptr<Connection>& conn, const std::string& why);
};

// ---------------------------------------------------------------- Connection

Connection::Connection(GameServer::Impl& server, Tcp::socket socket, int id)
    : FServer(server), FStrand(asio::make_strand(server.io)), FSocket(std::move(socket)),
      FRequests(server.unfinished, GameServer::kMaxReceiveFrame), FDeadline(FStrand) {
    session.id = id;
    std::error_code ec;
    auto ep = FSocket.remote_endpoint(ec);
    session.peer = ec ? "?" : ep.address().to_string() + ":" + std::to_string(ep.port());
    FLabel = "#" + std::to_string(id) + " " + session.peer;
    FWho = FLabel + ": ";
    FSocket.set_option(Tcp::no_delay(true), ec);
    FSocket.non_blocking(true, ec);
}

Connection::Connection(GameServer::Impl& server, int id)
    : FServer(server), FStrand(asio::make_strand(server.io)), FSocket(server.io),
      FRequests(server.unfinished, GameServer::kMaxReceiveFrame), FDeadline(FStrand), FLocal(true) {
    session.id = id;
    session.peer = "in-process";
    FLabel = "#" + std::to_string(id) + " " + session.peer;
    FWho = FLabel + ": ";
}

void Connection::Receive(std::string bytes) {
    asio::post(FStrand, [self = shared_from_this(), bytes = std::move(bytes)] {
        bool waiting = self->FReceived.empty() && self->FAheadFrom == self->FAheadTo;
        self->FReceived += bytes;
        if (waiting)
            self->Read();
    });
}

void Connection::Start() {
    ReadNext();
}

void Connection::ReadNext() {
    asio::post(FStrand, asio::bind_allocator(asio::recycling_allocator<void>(),
                                             [self = shared_from_this()] { self->Read(); }));
}

// Reads the frame's bytes from what was read ahead, then from the socket,
// until the frame is complete and handed on, or the socket has no more
// (then a read waits for the socket).
void Connection::Read() {
    while (!FLost) {
        bool ahead = FAheadFrom < FAheadTo;
        auto bytes = ahead ? std::span<const std::uint8_t>(FAhead.data() + FAheadFrom, FAheadTo - FAheadFrom)
                           : ReadSome();
        if (bytes.empty())
            return;
        const std::size_t offered = bytes.size();
        std::string failure;
        auto status = FRequests.Take(bytes, failure);
        if (ahead)
            FAheadFrom += offered - bytes.size();
        if (status == RequestReader::Failed)
            return Lost(failure);
        if (status == RequestReader::Complete)
            return OnFrame();
    }
}

// The next bytes of the frame, none when a read now waits for the socket (or
// the connection is lost). A large frame's rest goes straight to the
// thread's scratch, never past the frame; otherwise the socket is read ahead.
std::span<const std::uint8_t> Connection::ReadSome() {
    if (FLocal) {
        std::size_t n = std::min(FAhead.size(), FReceived.size());
        std::memcpy(FAhead.data(), FReceived.data(), n);
        FReceived.erase(0, n);
        FAheadFrom = 0;
        FAheadTo = n;
        if (n == 0)
            StartDeadline();
        return {FAhead.data(), n};
    }
    auto scratch = ThreadScratch();
    std::size_t n = std::min(scratch.size(), FRequests.Wanted());
    if (n > FAhead.size()) {
        std::error_code ec;
        n = FSocket.read_some(asio::buffer(scratch.data(), n), ec);
        if (!ec)
            return {scratch.data(), n};
        if (ec != asio::error::would_block && ec != asio::error::try_again) {
            Lost(ec == asio::error::eof ? "closed by the client" : ec.message());
            return {};
        }
    }
    StartDeadline();
    WaitReadable();
    return {};
}

// A read that waits in the socket's queue of the reactor: it reads at once
// when the socket has had bytes since its last short read, and otherwise when
// they come, without asking the reactor to watch the socket again.
void Connection::WaitReadable() {
    FSocket.async_receive(
        asio::buffer(FAhead),
        asio::bind_executor(FStrand, [self = shared_from_this()](std::error_code ec, std::size_t n) {
            if (ec)
                return self->Lost(ec == asio::error::eof ? "closed by the client" : ec.message());
            self->FAheadFrom = 0;
            self->FAheadTo = n;
            self->Read();
        }));
}

// A frame that does not come in one piece has the frame time to complete.
void Connection::StartDeadline() {
    if (FDeadlineSet || !FRequests.InFrame())
        return;
    FDeadlineSet = true;
    FDeadline.expires_after(FServer.settings.frame_time);
    FDeadline.async_wait([self = shared_from_this(), frame = FFrames](std::error_code ec) {
        if (ec || frame != self->FFrames)
            return;
        self->Lost("a frame did not complete within " +
                   std::to_string(self->FServer.settings.frame_time.count()) + " ms");
    });
}

void Connection::OnFrame() {
    ++FFrames;
    if (FDeadlineSet) {
        FDeadlineSet = false;
        FDeadline.cancel();
    }
    auto request = FRequests.Decode(FServer.services);
    if (!request.fatal.empty())
        return Lost(request.fatal);
    if (!request.cmd) {
        // Written on the game thread, which knows the user id.
        asio::post(FServer.game, [self = shared_from_this(), kind = std::move(request.kind),
                                  text = std::move(request.dropped)] {
            self->session.log.Log(kind, self->session.Name(), text);
        });
        if (++FBadFrames > GameServer::kMaxBadFrames)
            return Lost(std::to_string(FBadFrames) + " frames that could not be taken");
        return Read();
    }
    // The next frame is read once the game thread has handled this one, so a
    // client that floods requests only ever has one waiting.
    asio::post(FServer.game,
               [server = &FServer, self = shared_from_this(), cmd = std::move(request.cmd)]() mutable {
                   server->Dispatch(self, std::move(cmd));
               });
}

// Both kinds of sends go through the outbox in the order the game thread
// made them, so the frames keep that order on the wire.
void Connection::Send(const std::string& frame, bool may_drop) {
    std::lock_guard lock(FOutbox.lock);
    std::size_t start = FOutbox.text.size();
    bool wake = FOutbox.Begin(FServer.buffers);
    FOutbox.text += frame;
    FOutbox.End(start, {0, 0, 0, may_drop});
    if (wake)
        Wake();
}

void Connection::SendMessage(const TBase_Cmd& cmd) {
    std::lock_guard lock(FOutbox.lock);
    std::size_t start = FOutbox.text.size();
    bool wake = FOutbox.Begin(FServer.buffers);
    FOutbox.text += cmd.Cmd_Id;
    FOutbox.text += cmd.Job_Id;
    cmd.Append_Json(FOutbox.text);
    FOutbox.End(start, {static_cast<std::uint32_t>(cmd.Cmd_Id.size()),
                        static_cast<std::uint32_t>(cmd.Job_Id.size()), 0, 0});
    if (wake)
        Wake();
}

// The handler's memory comes from the thread's cache, not the heap.
void Connection::Wake() {
    asio::post(FStrand, asio::bind_allocator(asio::recycling_allocator<void>(),
                                             [self = shared_from_this()] { self->Flush(); }));
}

// Frames what the outbox holds and writes it at once, as far as the socket
// takes it; the rest waits until the socket is writable.
void Connection::Flush() {
    std::string text;
    {
        std::lock_guard lock(FOutbox.lock);
        text.swap(FOutbox.text);
    }
    thread_local std::string batch; // keeps its capacity
    batch.clear();
    for (std::string_view rest(text); !rest.empty() && !FLost && !FCloseAfterWrites;) {
        Outbox::Entry item;
        std::memcpy(&item, rest.data(), sizeof(item));
        auto entry = rest.substr(sizeof(item), item.length);
        rest.remove_prefix(sizeof(item) + item.length);
        if (item.cmd_length == 0) {
            Queue(batch, {reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()}, item.may_drop);
            continue;
        }
        auto job = entry.substr(item.cmd_length, item.job_length);
        auto frame = ThreadEncoder().Encode(entry.substr(0, item.cmd_length), job,
                                            entry.substr(item.cmd_length + item.job_length));
        if (WithinBound(frame, FWho, job))
            Queue(batch, frame, false);
    }
    FServer.buffers.Give(std::move(text));
    if (!FLost && !FLocal && !batch.empty())
        Write(batch);
}

// Adds a frame to the batch. A frame relayed from another player is
// dropped, not queued, while this connection's unsent bytes are many: what
// others send never closes it.
void Connection::Queue(std::string& batch, std::span<const std::uint8_t> frame, bool may_drop) {
    std::size_t unsent = FUnsent.size() - FSent + batch.size();
    if (may_drop && unsent + frame.size() > GameServer::kMaxQueuedRelays) {
        FLog.Log("relayed message dropped", FLabel, "relayed message dropped: the client reads too slowly");
        return;
    }
    if (unsent + frame.size() > GameServer::kMaxQueuedBytes)
        return Lost("too many unsent replies (the client does not read)");
    batch.append(reinterpret_cast<const char*>(frame.data()), frame.size());
}

// Writes what the socket takes now; keeps the rest for when it is writable.
void Connection::Write(std::string_view bytes) {
    if (FWriting) {
        FUnsent.append(bytes);
        return;
    }
    std::error_code ec;
    std::size_t n = FSocket.write_some(asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again)
        n = 0;
    else if (ec)
        return Lost("write failed: " + ec.message());
    if (n == bytes.size())
        return;
    FUnsent.assign(bytes.substr(n));
    FSent = 0;
    WaitWritable();
}

void Connection::WaitWritable() {
    FWriting = true;
    FSocket.async_wait(
        Tcp::socket::wait_write,
        asio::bind_executor(FStrand, [self = shared_from_this()](std::error_code ec) {
            if (!ec && !self->FLost) {
                std::size_t n = self->FSocket.write_some(
                    asio::buffer(self->FUnsent.data() + self->FSent, self->FUnsent.size() - self->FSent), ec);
                if (ec == asio::error::would_block || ec == asio::error::try_again)
                    ec = {};
                self->FSent += n;
            }
            if (ec || self->FLost) {
                self->FWriting = false;
                self->FUnsent = {};
                self->FSent = 0;
                if (ec)
                    self->Lost("write failed: " + ec.message());
                return;
            }
            if (self->FSent < self->FUnsent.size())
                return self->WaitWritable();
            self->FWriting = false;
            self->FUnsent = {}; // gives its memory back: a backlog is rare
            self->FSent = 0;
            if (self->FCloseAfterWrites)
                self->Shutdown();
        }));
}

void Connection::Close(bool flush) {
    asio::post(FStrand, [self = shared_from_this(), flush] {
        self->FCloseAfterWrites = true;
        if (!flush || !self->FWriting)
            self->Shutdown();
    });
}

void Connection::Shutdown() {
    if (FLocal)
        return Lost("closed by the server");
    // The pending read fails once the socket is shut, which reports the loss
    // to the game thread through Lost.
    std::error_code ec;
    FSocket.shutdown(Tcp::socket::shutdown_both, ec);
    FSocket.close(ec);
}

void Connection::Lost(const std::string& why) {
    if (FLost)
        return;
    FLost = true;
    std::error_code ec;
    FSocket.close(ec);
    FDeadline.cancel();
    FLog.LogHeldBack(FLabel);
    asio::post(FServer.game,
               [server = &FServer, self = shared_from_this(), why] { server->Closed(self, why); });
}

// ---------------------------------------------------------------- Impl

void GameServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](std::error_code ec, Tcp::socket socket) {
        if (ec) {
            if (ec == asio::error::operation_aborted)
                return;
            engine::Debug::Log("server: accept failed: " + ec.message());
            // Out of descriptors: try again shortly instead of spinning.
            auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(50));
            timer->async_wait([this, timer](std::error_code) { Accept(); });
            return;
        }
        asio::post(game, [this, socket = std::move(socket)]() mutable {
            auto conn = std::make_shared<Connection>(*this, std::move(socket), ++next_id);
            connections.emplace(conn->session.id, conn);
            conn->Start();
        });
        Accept();
    });
}

void GameServer::Impl::Dispatch(const std::shared_ptr<Connection>& conn, std::shared_ptr<TBase_Cmd> cmd) {
    auto& session = conn->session;
    if (session.closing || !connections.count(session.id))
        return;
    if (auto* service = FindService(cmd->Cmd_Id)) {
        try {
            service->Handle(session, *cmd);
        } catch (const std::exception& e) {
            engine::Debug::Log("server: " + session.Name() + ": " + cmd->Job_Id + " failed: " + e.what());
        }
    }
    if (!session.closing)
        conn->ReadNext();
}

void GameServer::Impl::Closed(const std::shared_ptr<Connection>& conn, const std::string& why) {
    auto& session = conn->session;
    engine::Debug::Log("server: " + session.Name() + ": connection closed: " + why);
    if (!connections.erase(session.id))
        return;
    session.log.LogHeldBack(session.Name());
    session.closing = true;
    for (auto* service : services) {
        try {
            service->OnClosed(session);
        } catch (const std::exception& e) {
            engine::Debug::Log("server: " + session.Name() + ": closing failed: " + e.what());
        }
    }
    if (session.uid) {
        auto it = users.find(session.uid);
        if (it != users.end() && it->second == session.id)
            users.erase(it);
    }
}

// ---------------------------------------------------------------- GameServer

GameServer::GameServer(const Settings& settings) : FImpl(std::make_unique<Impl>(settings)) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::AddService(Service& service) {
    FImpl->services.push_back(&service);
}

int GameServer::Start() {
    auto& i = *FImpl;
    Tcp::endpoint ep(asio::ip::make_address(i.settings.bind), static_cast<unsigned short>(i.settings.port));
    i.acceptor.open(ep.protocol());
    i.acceptor.set_option(Tcp::acceptor::reuse_address(true));
    std::error_code ec;
    i.acceptor.bind(ep, ec);
    if (ec) {
        const std::string port = std::to_string(i.settings.port);
        throw std::runtime_error(
            "cannot listen on " + i.settings.bind + ":" + port + ": " + ec.message() +
            (ec == asio::error::address_in_use
                 ? " (port " + port + " is in use by another program); --port chooses another port"
                 : ""));
    }
    i.acceptor.listen(asio::socket_base::max_listen_connections);
    i.port = i.acceptor.local_endpoint().port();
    i.Accept();
    for (int t = 0; t < i.settings.io_threads; ++t)
        i.threads.emplace_back([&i] { i.io.run(); });
    return i.port;
}

void GameServer::Stop() {
    auto& i = *FImpl;
    if (i.threads.empty())
        return;
    asio::post(i.game, [&i] {
        std::error_code ec;
        i.acceptor.close(ec);
        for (auto& [id, timer] : i.timers)
            timer->cancel();
        i.timers.clear();
        for (auto& [id, conn] : i.connections)
            conn->Close(false);
    });
    // The connections wind down on their own; whatever is left after half a
    // second is stopped.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    auto check = std::make_shared<asio::steady_timer>(i.game);
    auto wait = std::make_shared<std::function<void()>>();
    *wait = [&i, check, deadline, wait] {
        if (i.connections.empty() || std::chrono::steady_clock::now() >= deadline) {
            i.io.stop();
            *wait = nullptr; // breaks the cycle
            return;
        }
        check->expires_after(std::chrono::milliseconds(5));
        check->async_wait([wait](std::error_code) {
            if (*wait)
                (*wait)();
        });
    };
    asio::post(i.game, [wait] { (*wait)(); });
    // Only now: with nothing else left to do the threads could return before
    // the check runs, and the check would never break its own cycle.
    i.work.reset();
    for (auto& t : i.threads)
        t.join();
    i.threads.clear();
}

Session& GameServer::AddLocal() {
    auto& i = *FImpl;
    auto conn = std::make_shared<Connection>(i, ++i.next_id);
    i.connections.emplace(conn->session.id, conn);
    return conn->session;
}

void GameServer::Receive(Session& session, std::string bytes) {
    if (auto it = FImpl->connections.find(session.id); it != FImpl->connections.end())
        it->second->Receive(std::move(bytes));
}

void GameServer::RunQueued() {
    auto& i = *FImpl;
    if (!i.threads.empty())
        return;
    i.io.restart();
    i.io.poll();
}

int GameServer::Port() const {
    return FImpl->port;
}

std::size_t GameServer::FrameSize(const TBase_Cmd& cmd) {
    return ThreadEncoder().Encode(cmd).size();
}

std::string GameServer::Encode(const TBase_Cmd& cmd) {
    auto frame = ThreadEncoder().Encode(cmd);
    if (!WithinBound(frame, "", cmd.Job_Id))
        return {};
    return std::string(reinterpret_cast<const char*>(frame.data()), frame.size());
}

void GameServer::SendFrame(Session& session, const std::string& frame, bool may_drop) {
    auto it = FImpl->connections.find(session.id);
    if (frame.empty() || it == FImpl->connections.end() || session.closing)
        return;
    it->second->Send(frame, may_drop);
}

// The game thread only writes the JSON; deflating it, the larger part of a
// send, is left to the connection's I/O thread.
bool GameServer::Send(Session& session, const TBase_Cmd& cmd) {
    auto it = FImpl->connections.find(session.id);
    if (session.closing || it == FImpl->connections.end())
        return false;
    it->second->SendMessage(cmd);
    return true;
}

void GameServer::Close(Session& session, bool flush) {
    auto it = FImpl->connections.find(session.id);
    if (it == FImpl->connections.end())
        return;
    session.closing = true;
    it->second->Close(flush);
}

Session* GameServer::FindSession(int id) {
    auto it = FImpl->connections.find(id);
    return it == FImpl->connections.end() ? nullptr : &it->second->session;
}

Session* GameServer::FindUser(int uid) {
    auto it = FImpl->users.find(uid);
    return it == FImpl->users.end() ? nullptr : FindSession(it->second);
}

Session* GameServer::SetUser(Session& session, int uid) {
    auto& users = FImpl->users;
    if (session.uid && session.uid != uid) {
        auto it = users.find(session.uid);
        if (it != users.end() && it->second == session.id)
            users.erase(it);
    }
    Session* older = nullptr;
    if (auto it = users.find(uid); it != users.end() && it->second != session.id) {
        older = FindSession(it->second);
        if (older)
            older->replaced = true;
    }
    users[uid] = session.id;
    session.uid = uid;
    return older;
}

void GameServer::ForEachSession(const std::function<void(Session&)>& fn) {
    for (auto& [id, conn] : FImpl->connections)
        if (!conn->session.closing)
            fn(conn->session);
}

void GameServer::ForEachSessionOf(int slice, int slices, const std::function<void(Session&)>& fn) {
    auto& i = *FImpl;
    for (std::int64_t id = slice > 0 ? slice : slices; id <= i.next_id; id += slices)
        if (Session* s = FindSession(static_cast<int>(id)); s && !s->closing)
            fn(*s);
}

std::size_t GameServer::SessionCount() const {
    return FImpl->connections.size();
}

GameServer::TimerId GameServer::After(std::chrono::milliseconds delay, std::function<void()> fn) {
    auto& i = *FImpl;
    auto id = ++i.next_timer;
    auto timer = std::make_shared<asio::steady_timer>(i.game, delay);
    i.timers.emplace(id, timer);
    timer->async_wait([&i, id, fn = std::move(fn)](std::error_code ec) {
        if (ec || !i.timers.erase(id))
            return;
        fn();
    });
    return id;
}

void GameServer::Cancel(TimerId id) {
    auto it = FImpl->timers.find(id);
    if (it == FImpl->timers.end())
        return;
    it->second->cancel();
    FImpl->timers.erase(it);
}

std::size_t GameServer::UnfinishedFrameBytes() const {
    return FImpl->unfinished.held.load();
}

void GameServer::Post(std::function<void()> fn) {
    asio::post(FImpl->game, std::move(fn));
}

} // namespace server
