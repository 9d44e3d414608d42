#include "server/Session.h"

namespace server {

std::string Session::Name() const {
    std::string name = "#" + std::to_string(id) + " " + peer;
    if (uid)
        name += " uid " + std::to_string(uid);
    return name;
}

} // namespace server
