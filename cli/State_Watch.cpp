/*
 * Prints chosen state areas each time the event bus delivers an event. The watch command fills
 * FAreas, and On_Event calls the state function that the console holds for each name, in the order
 * typed. With no areas chosen the subscription stays but prints nothing.
 */
#include "cli/State_Watch.h"

#include "net/TEventArgs.h"

namespace cli {

State_Watch::State_Watch(Console& console) : FConsole(console) {
    FSubscription = TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs&) { On_Event(); });
}

void State_Watch::Add_Command() {
    FConsole.Add_Command("watch", "AREA...|off", "print the state of these areas after every event",
                         [this](Console& c, const Command_Line& cmd) {
                             if (cmd.Words.empty()) {
                                 throw Command_Error("usage: watch AREA...|off");
                             }
                             // "off" counts only as the sole word. In a longer list it is looked
                             // up as an area name like the others.
                             if (cmd.Words.size() == 1 && cmd.Words[0] == "off") {
                                 FAreas.clear();
                                 return;
                             }
                             // All names are checked before the list is replaced, so a mistyped
                             // one keeps the former watch. On_Event relies on this check, because
                             // at() throws for an unknown name.
                             for (const std::string& area : cmd.Words) {
                                 if (!c.States().contains(area)) {
                                     throw Command_Error("unknown area \"" + area + "\"");
                                 }
                             }
                             FAreas = cmd.Words;
                         });
}

void State_Watch::On_Event() {
    for (const std::string& area : FAreas) {
        FConsole.Print("state", FConsole.States().at(area)());
    }
}

} // namespace cli
