/*
 * Gives a socket event in printable form: its message, if one was set in the parameters, and its
 * name, with a fixed fallback for a value outside the enum.
 */
#include "net/TSocketEventArgs.h"

std::optional<std::string> TSocketEventArgs::Message() const {
    auto it = Params.find("Message");
    if (it == Params.end())
        return std::nullopt;
    return it->second;
}

std::string_view TSocketEventArgs::Name(EventID id) {
    switch (id) {
    case EventID::OnConnected:
        return "OnConnected";
    case EventID::OnDisconnected:
        return "OnDisconnected";
    case EventID::OnConnect_Err:
        return "OnConnect_Err";
    case EventID::OnConnect_Lost:
        return "OnConnect_Lost";
    }
    return "EventID";
}
