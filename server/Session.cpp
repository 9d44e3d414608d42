#include "server/Session.h"

namespace server {

std::string Session::Name() const {
    std::string name = "#" + std::to_string(id) + " " + peer;
    if (uid)
        name += " uid " + std::to_string(uid);
    return name;
}

void Session::Refused(const std::string& what) {
    // The kind is the request's name, the first word.
    log.Log("refused " + what.substr(0, what.find_first_of(" :")), Name(), "refused: " + what);
}

} // namespace server
