#pragma once

#include "cli/Console.h"
#include "cli/Request_Table.h"

#include <string>

namespace cli {

// The lobby's part of the console: the lobby client's requests for "req",
// "pick AREA [ROOM]" (the room selection's choice), and the "lobby" area of
// "state". Makes the lobby client, so that its messages are decoded.
void Add_Lobby_Commands(Console& console, Request_Table& requests);

// The lobby client's figures, the marquee lines and the leaderboard cache
// as one JSON object; users by id.
std::string Lobby_State();

} // namespace cli
