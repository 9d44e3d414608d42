#pragma once

#include <memory>
#include <string_view>

class TBase_Cmd;

namespace server {

struct Session;

// A service of the game protocol, plugged into the server by its service id
// ("TClient_Service", "TTitle_Service", later "TTessaro_Service").
class Service {
public:
    virtual ~Service() = default;
    virtual std::string_view Id() const = 0;
    // On a network thread: the record of a message name, or null for a name
    // the service does not know. Throws net::DecodeError on a body that does
    // not fit the record.
    virtual std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body) = 0;
    // On the game thread.
    virtual void Handle(Session& session, TBase_Cmd& cmd) = 0;
    // On the game thread, once, when the connection has gone.
    virtual void OnClosed(Session&) {}
};

} // namespace server
