#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What happened to the connection.
enum class EventID : std::int32_t {
    OnConnected = 0,    // the asynchronous connect completed
    OnDisconnected = 1, // never raised by the transport; subscribers treat it like the two below
    OnConnect_Err = 2,  // the connect failed to start or to complete
    OnConnect_Lost = 3, // the receive thread stopped (peer closed, read error, bad frame data)
};

// One socket event; "Message" (set on OnConnect_Err and OnConnect_Lost) is
// the only parameter.
class TSocketEventArgs {
public:
    EventID ID;
    std::map<std::string, std::string> Params;

    explicit TSocketEventArgs(EventID id) : ID(id) {}
    TSocketEventArgs(EventID id, std::string message) : ID(id) { Params["Message"] = std::move(message); }

    std::optional<std::string> Message() const;

    // "OnConnected", "OnDisconnected", "OnConnect_Err", "OnConnect_Lost".
    static std::string_view Name(EventID id);
};
