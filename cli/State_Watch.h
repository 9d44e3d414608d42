#pragma once

#include "cli/Console.h"
#include "engine/Subscription.h"

#include <string>
#include <vector>

namespace cli {

// "watch AREA..." prints the state of those areas after every delivered
// event (after its "event:" line), so a scripted session shows the kept
// state after each message; "watch off" stops it.
class State_Watch {
public:
    explicit State_Watch(Console& console);
    State_Watch(const State_Watch&) = delete;
    State_Watch& operator=(const State_Watch&) = delete;

    void Add_Command();

private:
    void On_Event();

    Console& FConsole;
    std::vector<std::string> FAreas;
    // Last, so that it ends first.
    engine::Subscription FSubscription;
};

} // namespace cli
