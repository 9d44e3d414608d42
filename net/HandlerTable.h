#pragma once

#include "engine/Debug.h"
#include "net/TBase_Cmd.h"
#include "net/TEventArgs.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace net {

// Message name -> handler, for one service client. Each handler turns a
// received record into at most one event, which Run queues on the event bus:
//
//   static const net::HandlerTable<TClient> handlers = {
//       {"TRet_Login", net::HandlerTable<TClient>::For<TRet_Login, &TClient::OnRet_Login>()},
//   };
//   handlers.Run(*this, cmd);   // a name without a handler is ignored
template <class Client> class HandlerTable {
public:
    using Handler = std::function<std::optional<TEventArgs>(Client& client, const TBase_Cmd& cmd)>;

    // Calls the client's method for a record of type R; a record of another
    // type under the same name (our own decoder never makes one) is ignored.
    template <class R, auto Method> static Handler For() {
        return [](Client& client, const TBase_Cmd& cmd) -> std::optional<TEventArgs> {
            const auto* record = dynamic_cast<const R*>(&cmd);
            if (!record) {
                return std::nullopt;
            }
            return (client.*Method)(*record);
        };
    }

    HandlerTable(std::initializer_list<std::pair<const std::string, Handler>> handlers)
        : handlers_(handlers) {}

    // Logs the message, runs its handler and queues the event it returns.
    void Run(Client& client, const std::shared_ptr<TBase_Cmd>& cmd) const {
        engine::Debug::Log("OnCmdEvent:" + cmd->Cmd_Id);
        const auto it = handlers_.find(cmd->Job_Id);
        if (it == handlers_.end()) {
            return;
        }
        if (auto event = it->second(client, *cmd)) {
            TEventArgs::EventQueue().push_back(std::move(*event));
        }
    }

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

} // namespace net
