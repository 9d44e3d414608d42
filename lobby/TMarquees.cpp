#include "lobby/TMarquees.h"

#include <algorithm>

TMarquees& TMarquees::Instance() {
    static TMarquees instance;
    return instance;
}

int TMarquees::Get_Max_Id() const {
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

void TMarquees::Decode_Data(const TRet_Marquee& ret) {
    if (ret.Marquee_ary) {
        FSystem_Items.insert(FSystem_Items.end(), ret.Marquee_ary->begin(), ret.Marquee_ary->end());
    }
}

void TMarquees::Decode_Data(const TEvent_Marquee& event) {
    if (event.Marquee) {
        FTemp_Items.push_back(*event.Marquee);
    }
}
