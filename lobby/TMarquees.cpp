/*
 * Keeps two capped queues of marquee lines. Lines from a reply join the standing queue when their
 * id is not in it, and pushed lines join the queue whose reader takes them off the front.
 */
#include "lobby/TMarquees.h"

#include <algorithm>

TMarquees& TMarquees::Instance() {
    static TMarquees instance;
    return instance;
}

int TMarquees::Get_Max_Id() const {
    // Starting at 0 makes an empty list, or one with only negative ids, give 0.
    int max_id = 0;
    for (const TMarquee& m : FSystem_Items) {
        max_id = std::max(max_id, m.Id);
    }
    return max_id;
}

const TMarquees::TMarquee* TMarquees::Get(int id) const {
    const auto it = std::find_if(FSystem_Items.begin(), FSystem_Items.end(),
                                 [id](const TMarquee& m) { return m.Id == id; });
    return it == FSystem_Items.end() ? nullptr : &*it;
}

namespace {

bool Holds(const std::deque<TMarquee>& items, int id) {
    return std::any_of(items.begin(), items.end(), [id](const TMarquee& m) { return m.Id == id; });
}

void Append(std::deque<TMarquee>& items, const TMarquee& line, std::size_t cap) {
    items.push_back(line);
    // Trimming comes after the append, so the new line stays and the oldest goes: with a cap of 8,
    // the ninth line removes the first.
    while (items.size() > cap) {
        items.pop_front();
    }
}

} // namespace

void TMarquees::Decode_Data(const TRet_Marquee& ret) {
    if (!ret.Marquee_ary) {
        return;
    }
    for (const TMarquee& line : *ret.Marquee_ary) {
        // Tested against the list as it grows, so an id repeated within one reply is added once.
        if (!Holds(FSystem_Items, line.Id)) {
            Append(FSystem_Items, line, kMax_System_Items);
        }
    }
}

void TMarquees::Decode_Data(const TEvent_Marquee& event) {
    // Lines with an id of 0 or less skip the duplicate test. A positive id is refused only while
    // its line waits; once taken, it can be queued again.
    if (event.Marquee && (event.Marquee->Id <= 0 || !Holds(FTemp_Items, event.Marquee->Id))) {
        Append(FTemp_Items, *event.Marquee, kMax_Temp_Items);
    }
}
