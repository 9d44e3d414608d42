/*
 * Turns socket events into sentences a user can read and keeps the latest failure. The constructor
 * subscribes to the client's socket; each event then goes through Describe with the client's
 * current host and port, and the result is stored unless it is empty.
 */
#include "cli/Connection_Watch.h"

#include "net/TSocket.h"
#include "session/TClient.h"

#include <algorithm>
#include <asio/error.hpp>
#include <system_error>

namespace cli {

namespace {

// The texts of the resolver's failures that mean the name has no address.
bool Is_Host_Not_Found(const std::string& message, const std::string& host) {
    // The event gives only a text, so the codes' own messages are compared with it; the match
    // needs the transport to pass that text on unchanged.
    const std::error_code kinds[] = {asio::error::host_not_found, asio::error::host_not_found_try_again,
                                     asio::error::no_data};
    return message == "no address for " + host ||
           std::any_of(std::begin(kinds), std::end(kinds),
                       [&message](const std::error_code& kind) { return kind.message() == message; });
}

} // namespace

Connection_Watch::Connection_Watch() {
    FSubscription = TClient::Instance().Socket().OnSocketEvent.Subscribe(
        [this](TSocket&, const TSocketEventArgs& e) { On_Socket_Event(e); });
}

void Connection_Watch::On_Socket_Event(const TSocketEventArgs& e) {
    const TClient& client = TClient::Instance();
    const std::string reason = Describe(e, client.Server_IP(), client.Server_Port());
    // A made connection is described as "", which leaves an earlier failure readable until Clear
    // or the next failure.
    if (!reason.empty()) {
        FReason = reason;
    }
}

std::string Connection_Watch::Describe(const TSocketEventArgs& e, const std::string& host,
                                       const std::string& port) {
    const std::string message = e.Message().value_or("");
    const std::string where = host + ":" + port;
    switch (e.ID) {
    case EventID::OnConnected:
        return "";
    case EventID::OnConnect_Err:
        if (message == "ConnectionRefused") { // the transport's text for any failed connect
            return "connection refused by " + where + " (nothing listens there, or a firewall refuses it)";
        }
        if (Is_Host_Not_Found(message, host)) {
            return "host not found: " + host + " (" + message + ")";
        }
        return "cannot connect to " + where + ": " + message;
    case EventID::OnDisconnected:
    case EventID::OnConnect_Lost:
        break;
    }
    // For host "h", port "1" and text "reset" this reads "the connection to h:1 ended (reset)";
    // without a text the brackets go too.
    return "the connection to " + where + " ended" + (message.empty() ? "" : " (" + message + ")");
}

} // namespace cli
