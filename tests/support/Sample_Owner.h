#pragma once

#include "session/TClient_Cmds.h"
#include "session/TUsers.h"

#include <string>

namespace test_support {

// Signs in a player as the sign-in reply would: the directory's owner record.
inline void Sample_Owner(int uid, std::string nickname, int chip) {
    TRet_Login login;
    login.UID = uid;
    login.NickName = std::move(nickname);
    login.Chip = chip;
    TUsers::Instance().Decode_Data(login);
}

} // namespace test_support
