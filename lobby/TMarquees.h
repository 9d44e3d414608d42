#pragma once

#include "lobby/TTitle_Cmds.h"

#include <deque>

// The marquee lines of the lobby: the standing lines, which the marquee
// panel cycles through and which only grow during the process, and the
// lines pushed to show once, which the panel takes off the front. A
// process-wide singleton fed by the lobby client. Main thread only.
class TMarquees {
public:
    using TMarquee = ::TMarquee;

    static TMarquees& Instance();
    TMarquees() = default;
    TMarquees(const TMarquees&) = delete;
    TMarquees& operator=(const TMarquees&) = delete;

    // In arrival order. A deque, so a line found with Get stays put while more arrive.
    const std::deque<TMarquee>& System_Items() const { return FSystem_Items; }
    std::deque<TMarquee>& Temp_Items() { return FTemp_Items; }

    // The largest id among the standing lines, at least 0: what the next
    // catch-up asks to be newer than.
    int Get_Max_Id() const;
    // The first standing line with that id, or null.
    const TMarquee* Get(int id) const;

    // Appends the reply's lines to the standing ones (an absent array adds nothing).
    void Decode_Data(const TRet_Marquee& ret);
    // Appends the pushed line to the lines shown once (an absent line adds nothing).
    void Decode_Data(const TEvent_Marquee& event);

private:
    std::deque<TMarquee> FSystem_Items;
    std::deque<TMarquee> FTemp_Items;
};
