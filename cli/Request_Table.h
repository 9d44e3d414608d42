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
// (true/false) in the operation's order. A request needs the connection:
// without it the line fails instead of being dropped unsent.
class Request_Table {
public:
    using Request_Fn = std::function<void(const std::vector<std::string>& args)>;

    // arguments: the usage of the arguments ("PA TEN"), one word each;
    // description: what the request asks and what each argument means.
    void Add(const std::string& name, const std::string& arguments, const std::string& description,
             Request_Fn fn);
    // A request without arguments: one of the client's own request operations.
    template <class Client>
    void Add(const std::string& name, const std::string& description, Client& client,
             void (Client::*request)()) {
        Add(name, "", description,
            [&client, request](const std::vector<std::string>&) { (client.*request)(); });
    }
    // Adds "req" to the console, and the requests with their arguments to its help.
    void Add_Command(Console& console) const;
    // Runs one request: its name, then its arguments. Throws Command_Error.
    void Run(const std::vector<std::string>& words) const;

    // The argument readers for the operations; they throw Command_Error.
    static int Int_Arg(const std::string& word, const std::string& what);
    static bool Bool_Arg(const std::string& word, const std::string& what);

private:
    struct Entry {
        std::string Arguments;
        std::string Description;
        std::size_t Count = 0;
        Request_Fn Fn;
    };
    std::map<std::string, Entry> FRequests;
};

} // namespace cli
