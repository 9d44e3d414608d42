#pragma once

#include "cli/Console.h"
#include "cli/Request_Table.h"

#include <string>

namespace cli {

// The table's part of the console: the table client's requests for "req"
// and the "table" area of "state". Makes the table client, so that its
// messages are decoded.
void Add_Table_Commands(Console& console, Request_Table& requests);

// The table client's kept state and its queries as one JSON object; users by id.
std::string Table_State();

} // namespace cli
