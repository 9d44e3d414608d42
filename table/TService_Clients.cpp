/*
 * Calls each singleton's accessor once for its constructor's side effects, ignoring the returned
 * references.
 */
#include "table/TService_Clients.h"

#include "lobby/TTitle_Client.h"
#include "session/TClient.h"
#include "table/TTessaro_Client.h"

void TService_Clients::Register() {
    TClient::Instance();
    TTitle_Client::Instance();
    TTessaro_Client::Instance();
}
