#pragma once

#include "cli/Console.h"
#include "engine/Subscription.h"
#include "net/TEventArgs.h"

namespace cli {

// Prints what the server says when it refuses or removes, after the event's
// own line, so that a script's reader need not look into the parameters:
// "refused: Ret_Login: <the server's text>" for a reply with "Error" set,
// "notice: Event_Leave_Room: <text>" when the server takes the signed-in
// player off a table or turns away an entry, "notice: Event_Logout: <text>"
// for a sign-out by the server.
class Server_Notices {
public:
    explicit Server_Notices(Console& console);
    Server_Notices(const Server_Notices&) = delete;
    Server_Notices& operator=(const Server_Notices&) = delete;

private:
    void On_Event(const TEventArgs& e);

    Console& FConsole;
    // Last, so that it ends first.
    engine::Subscription FSubscription;
};

} // namespace cli
