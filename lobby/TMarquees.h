#pragma once

#include "lobby/TTitle_Cmds.h"

#include <deque>

// The marquee lines of the lobby: the standing lines, which the marquee
// panel cycles through, and the lines pushed to show once, which the panel
// takes off the front. A line already held (by id) is not added again, and
// each list keeps only its newest lines past its cap, so a server that
// repeats its lines or pushes while no panel shows them cannot grow the
// client without end. A process-wide singleton fed by the lobby client.
// Main thread only.
class TMarquees {
public:
    using TMarquee = ::TMarquee;
    static constexpr std::size_t kMax_System_Items = 100;
    static constexpr std::size_t kMax_Temp_Items = 8;

    static TMarquees& Instance();
    TMarquees() = default;
    TMarquees(const TMarquees&) = delete;
    TMarquees& operator=(const TMarquees&) = delete;

    // In arrival order. A deque, so a line found with Get stays put while
    // more arrive (until it is the oldest one past the cap).
    const std::deque<TMarquee>& System_Items() const { return FSystem_Items; }
    std::deque<TMarquee>& Temp_Items() { return FTemp_Items; }

    // The largest id among the standing lines, at least 0: what the next
    // catch-up asks to be newer than.
    int Get_Max_Id() const;
    // The first standing line with that id, or null.
    const TMarquee* Get(int id) const;

    // Appends the reply's lines that are not held yet to the standing ones
    // (an absent array adds nothing).
    void Decode_Data(const TRet_Marquee& ret);
    // Appends the pushed line to the lines shown once (an absent line adds
    // nothing; a line with an id above 0 that is waiting already neither).
    void Decode_Data(const TEvent_Marquee& event);

private:
    std::deque<TMarquee> FSystem_Items;
    std::deque<TMarquee> FTemp_Items;
};
