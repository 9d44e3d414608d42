#include "session/TUser.h"

#include <cstdio>

std::string TUser::Shown_Name() const {
    if (NickName && !NickName->empty())
        return *NickName;
    // The last four digits tell the guests at one table apart.
    char id[8];
    std::snprintf(id, sizeof id, "%04d", (Id < 0 ? -Id : Id) % 10000);
    return std::string("訪客") + id;
}
