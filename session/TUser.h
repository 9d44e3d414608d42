#pragma once

#include "net/Record.h"

#include <string>

// A player as the client knows them. The user directory (TUsers) owns every
// TUser; views keep pointers to them, so an update from one message is seen
// everywhere.
struct TUser {
    int Id = 0;
    bool Error = false; // never set by the directory
    TString eMail;      // the owner's only, from the sign-in reply
    TString NickName;
    int Image_No = 0;
    TString Image_Url;
    int Chip = 0;
    int Sex = 0;

    TUser() = default;
    explicit TUser(int id) : Id(id) {}

    // The name players see: the nickname, or for a player who never chose
    // one (a new guest: the server sends none) "訪客" and a short id.
    std::string Shown_Name() const;

    TESSARO_RECORD(TUser, Id, Error, eMail, NickName, Image_No, Image_Url, Chip, Sex)
};
