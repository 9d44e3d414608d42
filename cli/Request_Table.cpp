/*
 * Maps request names to functions and runs them for the single console command req. Add stores an
 * entry with its expected argument count, Add_Command publishes the table to the console and its
 * help, and Run checks a typed line before it calls the stored function. The functions convert
 * their own words through Int_Arg and Bool_Arg, and each failed check ends in a Command_Error.
 */
#include "cli/Request_Table.h"

#include "cli/Session_Commands.h"

#include <charconv>
#include <sstream>

namespace cli {

// The argument count comes from the usage text: "PA TEN" gives 2 and an empty text gives 0. A name
// added twice keeps the later entry.
void Request_Table::Add(const std::string& name, const std::string& arguments, const std::string& description,
                        Request_Fn fn) {
    std::istringstream words(arguments);
    std::size_t count = 0;
    for (std::string w; words >> w;) {
        ++count;
    }
    FRequests[name] = Entry{arguments, description, count, std::move(fn)};
}

// The names and help rows are copied now, so a request added afterwards would run but not be
// listed. The command keeps this pointer, so the table must outlive its use by the console.
void Request_Table::Add_Command(Console& console) const {
    std::string names;
    for (const auto& [name, entry] : FRequests) {
        names += (names.empty() ? "" : ", ") + name;
    }
    console.Add_Command("req", "NAME [ARGS]", "send a request of the lobby or table client (" + names + ")",
                        [this](Console&, const Command_Line& cmd) { Run(cmd.Words); });
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [name, entry] : FRequests) {
        rows.emplace_back(entry.Arguments.empty() ? name : name + " " + entry.Arguments, entry.Description);
    }
    console.Add_Notes(
        "The requests of req and their arguments (a number is a whole number, a flag the word true "
        "or false):\n" +
        Console::Columns(rows, "  ") +
        "A piece code PA: 1-7 the red pieces 帥 仕 相 俥 傌 炮 兵, 8-14 the black ones 將 士 象 車 馬 "
        "包 卒 (in the table state also 0 for none, -1 for a face-down piece).\n");
}

void Request_Table::Run(const std::vector<std::string>& words) const {
    if (words.empty()) {
        throw Command_Error("usage: req NAME [ARGS]");
    }
    const auto it = FRequests.find(words[0]);
    if (it == FRequests.end()) {
        throw Command_Error("unknown request \"" + words[0] + "\"");
    }
    const Entry& entry = it->second;
    // The name itself is not an argument. The empty line was refused above, so the subtraction
    // cannot wrap.
    if (words.size() - 1 != entry.Count) {
        throw Command_Error("usage: req " + words[0] +
                            (entry.Arguments.empty() ? "" : " " + entry.Arguments));
    }
    // Checked after the name and count but before the function reads its words: offline, "req
    // Req_PutPa x true" reports the missing connection, not the bad number.
    Require_Connection();
    entry.Fn(std::vector<std::string>(words.begin() + 1, words.end()));
}

// The whole word must be consumed: "12x" stops early and is refused, as are "+5" and a value
// outside int. "-1" passes, so range checks belong to the caller.
int Request_Table::Int_Arg(const std::string& word, const std::string& what) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
        throw Command_Error(what + " must be a whole number, not \"" + word + "\"");
    }
    return value;
}

bool Request_Table::Bool_Arg(const std::string& word, const std::string& what) {
    if (word == "true") {
        return true;
    }
    if (word == "false") {
        return false;
    }
    throw Command_Error(what + " must be true or false, not \"" + word + "\"");
}

} // namespace cli
