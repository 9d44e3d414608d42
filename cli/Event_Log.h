#pragma once

#include "cli/Connection_Watch.h"
#include "cli/Console.h"
#include "net/Record.h"
#include "net/TEventArgs.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Prints every event the bus delivers as "event: <name> <parameters as JSON>"
// and remembers the names, so that "wait-event" can run frames until one
// arrives, or stop early with the reason when the connection fails first. Parameters print by their boxed
// type: bool, int, strings (null when absent), and the object types registered with Add_Param_Writer.
class Event_Log {
public:
    // Writes the value when it is of the writer's type; false otherwise.
    using Param_Writer = std::function<bool(const std::any& value, net::JsonWriter& out)>;

    explicit Event_Log(Console& console);
    Event_Log(const Event_Log&) = delete;
    Event_Log& operator=(const Event_Log&) = delete;

    void Add_Param_Writer(Param_Writer writer);
    // Adds "wait-event EVENT_NAME [SECONDS]" to the console.
    void Add_Commands();
    // Why the connection last failed or ended.
    Connection_Watch& Connection() { return FConnection; }

    // The parameters of an event as one JSON object, keys in order.
    std::string Params_Json(const TEventArgs& e) const;
    // The IDs value of a name ("Ret_Login"), or none.
    static std::optional<TEventArgs::IDs> Find_ID(const std::string& name);

private:
    void On_Event(const TEventArgs& e);
    void Wait_Event(Console& c, const Command_Line& cmd);

    Console& FConsole;
    Connection_Watch FConnection;
    std::vector<Param_Writer> FWriters;
    std::vector<TEventArgs::IDs> FDelivered;
    std::size_t FWaited = 0; // events before this index have been waited past
    // Last, so that it ends first.
    engine::Subscription FSubscription;
};

} // namespace cli
