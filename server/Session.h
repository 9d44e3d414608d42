#pragma once

#include "server/LogLimiter.h"
#include "server/Store.h"

#include <string>

namespace server {

// What the server knows about one connection. Touched only on the game
// thread (the server's logic strand); services keep what they need here.
struct Session {
    int id = 0;       // connection id, unique while the server runs
    std::string peer; // "address:port", for the log
    int uid = 0;      // 0 until signed in
    UserRecord user;  // the signed-in user as last stored
    std::string language;
    int area_id = 0; // 0 while in the lobby
    int room_id = 0;
    int seat = -1;
    int pings_unanswered = 0;
    bool closing = false;  // no more messages are handled once set
    bool replaced = false; // the user signed in elsewhere; uid stays for the services' clean-up
    LogLimiter log;        // the game thread's lines about this connection

    bool SignedIn() const { return uid != 0; }
    bool InRoom() const { return room_id != 0; }
    // "#12 127.0.0.1:40000 uid 7" for log lines
    std::string Name() const;
    // Logs "server: <name>: refused: <what>", a few of each request name.
    void Refused(const std::string& what);
};

} // namespace server
