#pragma once

// The program's three service clients: the session (TClient), the lobby
// (TTitle_Client) and the table (TTessaro_Client). Each registers its
// decoder and its handler with the transport when it is made; a message for
// a service nobody has made yet would be decoded to nothing and dropped. So
// the programs make all three at start-up, before the first frame.
class TService_Clients {
public:
    // Makes the three clients; calling it again changes nothing.
    static void Register();
};
