/*
 * Listens on the event bus and prints a second, readable line for refusals, removals from a table
 * and sign-outs. The constructor subscribes, and On_Event picks the text from the event's
 * parameters or, for a sign-out, from TClient.
 */
#include "cli/Server_Notices.h"

#include "session/TClient.h"
#include "session/TUsers.h"

#include <any>
#include <string>

namespace cli {

namespace {

using IDs = TEventArgs::IDs;

// A parameter of the type, or none (events of other shapes pass by).
template <class T> const T* Param(const TEventArgs& e, std::string_view key) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a missing
    // key and a value of another type look alike to callers.
    const std::any* value = e.Get(key);
    return value ? std::any_cast<T>(value) : nullptr;
}

std::string Text(const TEventArgs& e, std::string_view key) {
    const TString* text = Param<TString>(e, key);
    // Missing, null and empty text all end as an empty string, which callers test once.
    return text && *text ? **text : std::string();
}

bool Is_Owner(int uid) {
    const TUser* owner = TUsers::Instance().Owner();
    return owner && owner->Id == uid;
}

} // namespace

Server_Notices::Server_Notices(Console& console) : FConsole(console) {
    FSubscription = TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { On_Event(e); });
}

void Server_Notices::On_Event(const TEventArgs& e) {
    const std::string name(TEventArgs::Name(e.ID));
    // An Error flag set to true ends the handling, so one event never prints both a refusal and a
    // notice.
    if (const bool* error = Param<bool>(e, "Error"); error && *error) {
        const std::string text = Text(e, "Error_Message");
        FConsole.Print("refused", name + ": " + (text.empty() ? "(the server gave no text)" : text));
        return;
    }
    if (e.ID == IDs::Event_Leave_Room) {
        const int* uid = Param<int>(e, "UId");
        const std::string text = Text(e, "Message");
        // Other players' departures and departures without text print nothing.
        if (uid && Is_Owner(*uid) && !text.empty()) {
            FConsole.Print("notice", name + ": " + text);
        }
    } else if (e.ID == IDs::Event_Logout) {
        const std::string& text = TClient::Instance().Error_Messag;
        FConsole.Print("notice", name + ": " + (text.empty() ? "(the server gave no text)" : text));
    }
}

} // namespace cli
