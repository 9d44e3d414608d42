// A lobby or table message that arrives before any code has asked for its
// client is decoded and raised all the same once the clients are registered
// at start-up. Each case runs in its own process, so nothing touched the
// clients before.
#include "table/TService_Clients.h"

#include "lobby/Loopback_Session.h"
#include "lobby/TTitle_Cmds.h"
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

namespace {

class TServiceClientsTest : public test_support::Loopback_Session {
protected:
    void SetUp() override {
        TService_Clients::Register();
        Loopback_Session::SetUp();
    }
};

TEST_F(TServiceClientsTest, TheFirstLobbyAndTableMessagesAreDeliveredUntouched) {
    TRet_Player_CC counts;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Ret_Player_CC, counts));
    TEvent_Wait_Join wait;
    ASSERT_NO_FATAL_FAILURE(Deliver(IDs::Event_Wait_Join, wait));
}

} // namespace
