#pragma once

#include "server/Session.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TBase_Cmd;

namespace server {

class Service;
struct Settings;

// The game protocol's TCP side: one acceptor, many connections, services by
// service id. Network work (reading, CRC, inflate, decode, compressing the
// messages for one connection, writing) runs on the I/O threads; every
// service handler, timer and send runs on one game thread (an asio strand),
// so services need no locks. Every frame sent is compressed.
class GameServer {
public:
    // The client never takes a frame over 2048 bytes; nothing larger is sent.
    static constexpr std::size_t kMaxSendFrame = 2048;
    // A frame, or its inflated payload, over this closes the connection.
    static constexpr std::size_t kMaxReceiveFrame = 64 * 1024;
    // A connection whose unsent replies pile up past this is closed.
    static constexpr std::size_t kMaxQueuedBytes = 256 * 1024;
    // A message relayed from another player is dropped when the unsent
    // frames of its recipient are over this.
    static constexpr std::size_t kMaxQueuedRelays = 64 * 1024;
    // A connection that sent more frames than this that could not be taken
    // (bad CRC, unknown service or message, a body that does not decode) is closed.
    static constexpr int kMaxBadFrames = 16;

    explicit GameServer(const Settings& settings);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Before Start. The server does not own the service.
    void AddService(Service& service);
    // Listens and starts the I/O threads; returns the bound port.
    int Start();
    void Stop();
    int Port() const;

    // ---- game thread only ----
    // Queues one message for the session's connection, which frames and
    // compresses it on its I/O thread, in the order of the sends; false when
    // the session is closing. A frame over kMaxSendFrame is logged there and
    // not sent.
    bool Send(Session& session, const TBase_Cmd& cmd);
    // The frame of a message for many recipients: encoded once, empty (and
    // logged) when it is over kMaxSendFrame.
    std::string Encode(const TBase_Cmd& cmd);
    // may_drop: a message relayed from another player, dropped when the
    // connection has a long queue rather than letting it close the connection.
    void SendFrame(Session& session, const std::string& frame, bool may_drop = false);
    // Sends every queued reply first when flush is set, then closes.
    void Close(Session& session, bool flush);
    Session* FindSession(int id);
    Session* FindUser(int uid);
    // Makes uid the session's user; returns the other session that held it
    // (marked replaced; it keeps its uid for the services' clean-up), or null.
    Session* SetUser(Session& session, int uid);
    void ForEachSession(const std::function<void(Session&)>& fn);
    // The sessions of one slice out of `slices` (those whose id leaves that
    // remainder), at a cost of one lookup per slice's share of the ids given out.
    void ForEachSessionOf(int slice, int slices, const std::function<void(Session&)>& fn);
    std::size_t SessionCount() const;

    // A connection in this process, for driving the request path without a
    // socket (the fuzzing of the server): Receive hands it bytes as if they
    // came from its socket, and what it is sent is framed and dropped.
    Session& AddLocal();
    void Receive(Session& session, std::string bytes);
    // Before Start only: runs, on the calling thread, everything queued for
    // the connections and the game thread.
    void RunQueued();

    using TimerId = std::uint64_t;
    // Runs fn on the game thread after the delay, unless cancelled.
    TimerId After(std::chrono::milliseconds delay, std::function<void()> fn);
    void Cancel(TimerId id);

    // ---- any thread ----
    // Runs fn on the game thread.
    void Post(std::function<void()> fn);
    // The bytes that the frames still coming in hold, over every connection.
    std::size_t UnfinishedFrameBytes() const;

    // The size of the frame that Send would write (tests of the bound).
    static std::size_t FrameSize(const TBase_Cmd& cmd);

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
};

} // namespace server
