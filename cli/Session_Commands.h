#pragma once

#include "cli/Console.h"
#include "cli/Event_Log.h"

#include <string>

namespace cli {

// The session's commands: "connect", "login", "send SERVICE MESSAGE JSON",
// the "session" and "users" areas of "state", and the printing of a "User"
// event parameter.
void Add_Session_Commands(Console& console, Event_Log& events);

// Throws Command_Error unless the session is connected: a message sent
// without the connection would be dropped with only a log line.
void Require_Connection();

// The session client's kept state as one JSON object.
std::string Session_State();
// The user directory as one JSON object: the owner's id, VIP, every user.
std::string Users_State();

} // namespace cli
