/*
 * Prints the events it receives, one line each, and lets a command wait for one of them. On_Event
 * appends the ID to FDelivered and prints the parameters as JSON. Wait_Event searches that list
 * from FWaited on, the index just past what earlier waits have used up, and runs frames until the
 * event, a lost connection or the time limit. Entries are only appended here, so the index stays
 * right while frames add more.
 */
#include "cli/Event_Log.h"

#include <algorithm>
#include <cstdlib>

namespace cli {

namespace {

constexpr double Default_Wait_Seconds = 10; // keep in step with the usage text

bool Write_Plain(const std::any& value, net::JsonWriter& out) {
    // The pointer form of any_cast gives null unless the type matches exactly, so an unsigned or a
    // double is left to the added writers.
    if (const bool* b = std::any_cast<bool>(&value)) {
        out.Bool(*b);
    } else if (const int* i = std::any_cast<int>(&value)) {
        out.Int(*i);
    } else if (const TString* s = std::any_cast<TString>(&value)) {
        net::detail::Write_Value(*s, out);
    } else {
        return false;
    }
    return true;
}

} // namespace

Event_Log::Event_Log(Console& console) : FConsole(console) {
    FSubscription = TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { On_Event(e); });
}

void Event_Log::Add_Param_Writer(Param_Writer writer) {
    FWriters.push_back(std::move(writer));
}

std::optional<TEventArgs::IDs> Event_Log::Find_ID(const std::string& name) {
    // The search covers the values from 0 to Ret_Test, so an ID placed after Ret_Test could not be
    // waited for by name.
    for (int i = 0; i <= static_cast<int>(TEventArgs::IDs::Ret_Test); ++i) {
        const auto id = static_cast<TEventArgs::IDs>(i);
        if (TEventArgs::Name(id) == name) {
            return id;
        }
    }
    return std::nullopt;
}

std::string Event_Log::Params_Json(const TEventArgs& e) const {
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    for (const auto& [key, value] : e.FParams) {
        out.Key(key);
        bool written = Write_Plain(value, out);
        // The first writer that returns true wins. The key is already out and exactly one value
        // must follow it, so a writer that returns false must have written nothing.
        for (auto it = FWriters.begin(); !written && it != FWriters.end(); ++it) {
            written = (*it)(value, out);
        }
        if (!written) {
            out.String(std::string("<") + value.type().name() + ">");
        }
    }
    out.End_Object();
    return text;
}

void Event_Log::On_Event(const TEventArgs& e) {
    FDelivered.push_back(e.ID);
    FConsole.Print("event", std::string(TEventArgs::Name(e.ID)) + " " + Params_Json(e));
}

void Event_Log::Add_Commands() {
    FConsole.Add_Command(
        "wait-event", "EVENT_NAME [SECONDS]",
        "run frames until that event is delivered (default 10 s); one delivered since the last "
        "wait-event counts; a failed or lost connection (Ret_Discounted) ends the wait with "
        "its reason",
        [this](Console& c, const Command_Line& cmd) { Wait_Event(c, cmd); });
}

void Event_Log::Wait_Event(Console& c, const Command_Line& cmd) {
    if (cmd.Words.empty() || cmd.Words.size() > 2) {
        throw Command_Error("usage: wait-event EVENT_NAME [SECONDS]");
    }
    const auto id = Find_ID(cmd.Words[0]);
    if (!id) {
        throw Command_Error("unknown event \"" + cmd.Words[0] + "\"");
    }
    double seconds = Default_Wait_Seconds;
    if (cmd.Words.size() == 2) {
        char* end = nullptr;
        seconds = std::strtod(cmd.Words[1].c_str(), &end);
        if (*end != '\0' || !(seconds >= 0) || seconds > 86400) {
            throw Command_Error("bad number of seconds \"" + cmd.Words[1] + "\"");
        }
    }
    // An event delivered since the last wait-event counts too (it may have
    // come while the commands in between ran). A lost connection among them
    // means it will not come; the lost connection of a frame is delivered
    // before its messages, so an event of the same frame still counts.
    bool lost = false;
    const auto done = [this, id, &lost] {
        const auto from = FDelivered.begin() + static_cast<std::ptrdiff_t>(FWaited);
        if (const auto it = std::find(from, FDelivered.end(), *id); it != FDelivered.end()) {
            // Moves just past the match: with events A, B, C and a wait for B, FWaited becomes 2,
            // so C still counts for the next wait and A does not.
            FWaited = static_cast<std::size_t>(it - FDelivered.begin()) + 1;
            return true;
        }
        // Reached only when the event is absent, so a wait for Ret_Discounted itself succeeds with
        // lost still false.
        lost = std::find(from, FDelivered.end(), TEventArgs::IDs::Ret_Discounted) != FDelivered.end();
        if (lost) {
            // Uses up the loss, so that the next wait does not end on it again.
            FWaited = FDelivered.size();
        }
        return lost;
    };
    // The check comes once before any frame, so an event already delivered ends the wait at once.
    if (!done() && !c.Run_Frames_Until(done, seconds)) {
        std::string seen;
        for (std::size_t i = FWaited; i < FDelivered.size(); ++i) {
            seen += (seen.empty() ? "" : ", ") + std::string(TEventArgs::Name(FDelivered[i]));
        }
        const std::string limit = cmd.Words.size() == 2 ? cmd.Words[1] : "10";
        c.Print("error", "wait-event " + cmd.Words[0] + ": not delivered within " + limit +
                             " s; delivered meanwhile: " + (seen.empty() ? "nothing" : seen));
        FWaited = FDelivered.size();
        // Sets the exit code instead of throwing, so a failed wait ends the console in interactive
        // mode too.
        c.Exit(1);
    } else if (lost) {
        const std::string& reason = FConnection.Reason();
        c.Print("error", "wait-event " + cmd.Words[0] + ": not delivered: Ret_Discounted, " +
                             (reason.empty() ? std::string("the connection ended") : reason));
        c.Exit(1);
    }
}

} // namespace cli
