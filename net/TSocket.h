#pragma once

#include "engine/Event.h"
#include "net/TBase_Cmd.h"
#include "net/TSocketEventArgs.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The client's one TCP connection to the game server.
//
// Connect starts an asynchronous connect that completes on its own thread;
// each connection then has one receive thread that reassembles frames in a
// fixed 2048-byte buffer, checks the CRC, inflates and decodes the body into
// a record through TBase_Cmd::Deserialize. Nothing reaches the caller
// directly: socket events and decoded records wait in two locked queues that
// Update, called once per frame on the main thread, drains — socket events
// first (to OnSocketEvent), then records (to the handler registered for
// their service id with Add_CmdEvent).
//
// A Disconnect the client asks for itself ends the receive thread quietly,
// without OnConnect_Lost.
class TSocket {
public:
    using THandler = std::function<void(const std::shared_ptr<TBase_Cmd>& cmd)>;

    struct TCmdEvent_Data {
        std::string Cmd_Id;
        THandler Func;
    };

    TSocket();
    ~TSocket();
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    // 1: already connected, nothing done. 0: a connect is under way; its
    // outcome arrives as OnConnected or OnConnect_Err. -1: it could not start
    // (bad address, no DNS answer, no socket); OnConnect_Err is queued.
    int Connect(const std::string& address, int port);
    // Logs the connected state ("True" / "False"), or "FSocket==null".
    bool IsConnected();
    // Frames and sends one message on the calling thread; dropped when not connected.
    void Send_Cmd(const TBase_Cmd& cmd);
    // Closes the connection, allowing timeout seconds for queued outgoing
    // data (0: at once), and stops the receive thread.
    void Disconnect(int timeout);
    // Closes the connection and forgets the socket.
    void Discount();
    // The per-frame pump.
    void Update();

    const std::string& Address() const { return FAddress; }
    int Port() const { return FPort; }

    // Subscribers to socket events, called from Update.
    engine::Event<TSocket&, const TSocketEventArgs&> OnSocketEvent;

    // Registers the handler of a service; the first registration wins.
    static void Add_CmdEvent(std::string_view cmd_id, THandler func);

private:
    struct Connection;

    void ConnectionCallback(Connection* conn, int outcome);
    void SocketReceive(Connection* conn);
    void Close(Connection* conn, int timeout);
    void Queue_Event(TSocketEventArgs e);
    void Queue_Cmd(std::shared_ptr<TBase_Cmd> cmd);
    std::shared_ptr<Connection> Current();

    std::string FAddress;
    int FPort = 0;

    std::mutex FSocket_Lock; // guards FSocket itself, not the connection
    std::shared_ptr<Connection> FSocket;

    std::mutex FEventQueue_Lock;
    std::deque<TSocketEventArgs> FEventQueue;
    std::mutex FCmdQueue_Lock;
    std::deque<std::shared_ptr<TBase_Cmd>> FCmdQueue;

    struct Sender;
    std::unique_ptr<Sender> FSender; // used by the main thread only
};
