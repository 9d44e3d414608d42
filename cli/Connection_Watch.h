#pragma once

#include "engine/Subscription.h"
#include "net/TSocketEventArgs.h"

#include <string>

namespace cli {

// Keeps why the connection last failed or ended, as the transport told it:
// the session's Ret_Discounted carries no reason, so the console asks here
// ("connection refused by 127.0.0.1:9500", "host not found: ...").
class Connection_Watch {
public:
    Connection_Watch();
    Connection_Watch(const Connection_Watch&) = delete;
    Connection_Watch& operator=(const Connection_Watch&) = delete;

    // The last failure since Clear, "" when none.
    const std::string& Reason() const { return FReason; }
    void Clear() { FReason.clear(); }

    // What a socket event means for the user, "" for a made connection. A
    // failed connect is a refused connection, a host that was not found, or
    // (for the rest) a connect that failed with the transport's text.
    static std::string Describe(const TSocketEventArgs& e, const std::string& host, const std::string& port);

private:
    void On_Socket_Event(const TSocketEventArgs& e);

    std::string FReason;
    // Last, so that it ends first.
    engine::Subscription FSubscription;
};

} // namespace cli
