/*
 * Holds the transport's receive thread inside the decoder until the main thread reports the
 * previous table message handled.
 */
#include "MessageGate.h"

#include "table/TTessaro_Client.h"
#include "table/TTessaro_Cmds.h"

namespace server::test {

MessageGate& MessageGate::Instance() {
    // Never destroyed: the transport keeps calling it for the whole process.
    static MessageGate* gate = new MessageGate();
    return *gate;
}

void MessageGate::Install() {
    // Later calls do nothing, so each new ClientAtTable can call this freely.
    std::call_once(FInstalled, [this] {
        TBase_Cmd::Add_Deserialize(
            TTessaro_Client::Cmd_Id,
            [this](std::string_view job_id, std::string_view body) { return Decode(job_id, body); });
    });
}

void MessageGate::Close() {
    std::lock_guard guard(FMutex);
    FClosed = true;
    // A message left over from an earlier connection must not delay the first one of the next.
    FPending = false;
}

void MessageGate::Open() {
    {
        std::lock_guard guard(FMutex);
        FClosed = false;
    }
    FChanged.notify_all();
}

void MessageGate::Handled() {
    {
        std::lock_guard guard(FMutex);
        FPending = false;
    }
    FChanged.notify_all();
}

std::shared_ptr<TBase_Cmd> MessageGate::Decode(std::string_view job_id, std::string_view body) {
    {
        std::unique_lock lock(FMutex);
        // The result is ignored on purpose: after the time limit the message goes through anyway.
        FChanged.wait_for(lock, kLongestWait, [this] { return !FClosed || !FPending; });
        // Only a closed gate marks the message as pending; an open one leaves nothing to wait for.
        FPending = FClosed;
    }
    return TTessaro_Service_Decoders().Decode(job_id, body);
}

} // namespace server::test
