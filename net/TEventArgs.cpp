/*
 * Holds an event's named parameters and passes queued events on to the subscribers. Parameters are
 * stored through Put and looked up through Get, whose typed form takes its exception texts from
 * here. The queue and the subscriber list are function-local statics, made on first use; Update
 * drains the one into the other.
 */
#include "net/TEventArgs.h"

#include <array>

const std::any* TEventArgs::Get(std::string_view key) const {
    auto it = FParams.find(key);
    return it == FParams.end() ? nullptr : &it->second;
}

void TEventArgs::Put(std::string_view key, std::any value) {
    // emplace leaves an existing entry as it is, so the first value survives the throw.
    if (!FParams.emplace(std::string(key), std::move(value)).second)
        throw std::logic_error("TEventArgs: parameter \"" + std::string(key) + "\" added twice");
}

std::string TEventArgs::Missing(std::string_view key) {
    return "TEventArgs: no parameter \"" + std::string(key) + "\"";
}

std::string TEventArgs::Wrong_Type(std::string_view key) {
    return "TEventArgs: parameter \"" + std::string(key) + "\" has another type";
}

std::deque<TEventArgs>& TEventArgs::EventQueue() {
    static std::deque<TEventArgs> queue;
    return queue;
}

engine::Event<const TEventArgs&>& TEventArgs::OnEventArgs() {
    static engine::Event<const TEventArgs&> handlers;
    return handlers;
}

void TEventArgs::Update() {
    auto& queue = EventQueue();
    while (!queue.empty()) {
        // The event leaves the queue before the call, so a subscriber may append more, and one
        // that throws does not get the same event again.
        TEventArgs e = std::move(queue.front());
        queue.pop_front();
        OnEventArgs()(e);
    }
}

std::string_view TEventArgs::Name(IDs id) {
    // Indexed by the value of IDs: Ret_Login is 4 and stands at names[4]. A new id needs its name
    // at the matching place.
    static constexpr std::array<std::string_view, 41> names = {
        "Ret_Connected",
        "Ret_Discounted",
        "Event_Logout",
        "Event_Ping",
        "Ret_Login",
        "Ret_Title_Data",
        "Ret_Player_CC",
        "Ret_Free_Chip",
        "Ret_Add_Chip",
        "Ret_Update_ProFile",
        "Event_Chat_Voice",
        "Event_Chat_Text",
        "Event_Chat_Feeling",
        "Event_Chat_ToFeeling",
        "Ret_Enter_Room",
        "Event_Enter_Room",
        "Event_Leave_Room",
        "Event_Wait_Join",
        "Ret_Start_Game",
        "Ret_Set_AI",
        "Event_Start_Game",
        "Event_Start_Round",
        "Ret_Marquee",
        "Event_Marquee",
        "Ret_Room_List",
        "Ret_LeaderBoard",
        "Ret_LeaderBoard_Data",
        "Ret_Update_LeaderBoard",
        "Event_GetPa",
        "Event_GetBackPa",
        "Event_Want_PutPa",
        "Event_PutPa",
        "Event_AGun",
        "Event_Gun",
        "Event_Pon",
        "Event_Eat",
        "Event_Hu",
        "Event_GMo",
        "Event_Menu",
        "Event_RoundOver",
        "Ret_Test",
    };
    // A negative id turns into a huge index, so the one bound check covers both ends.
    auto i = static_cast<std::size_t>(id);
    return i < names.size() ? names[i] : "IDs";
}
