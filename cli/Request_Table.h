#pragma once

#include "cli/Console.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cli {

// The request operations of the service clients by name, behind one
// command: "req NAME [ARGS]" (req Req_Room_List true, req Req_PutPa 5 false).
// Each area adds its own operations; arguments are ints and bools
// (true/false) in the operation's order.
class Request_Table {
public:
    using Request_Fn = std::function<void(const std::vector<std::string>& args)>;

    // arguments: the usage of the arguments ("PA TEN"), one word each.
    void Add(const std::string& name, const std::string& arguments, Request_Fn fn);
    // A request without arguments: one of the client's own request operations.
    template <class Client> void Add(const std::string& name, Client& client, void (Client::*request)()) {
        Add(name, "", [&client, request](const std::vector<std::string>&) { (client.*request)(); });
    }
    // Adds "req" to the console.
    void Add_Command(Console& console) const;
    // Runs one request: its name, then its arguments. Throws Command_Error.
    void Run(const std::vector<std::string>& words) const;

    // The argument readers for the operations; they throw Command_Error.
    static int Int_Arg(const std::string& word, const std::string& what);
    static bool Bool_Arg(const std::string& word, const std::string& what);

private:
    struct Entry {
        std::string Arguments;
        std::size_t Count = 0;
        Request_Fn Fn;
    };
    std::map<std::string, Entry> FRequests;
};

} // namespace cli
