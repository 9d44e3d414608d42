#pragma once

#include "net/TBase_Cmd.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

namespace server::test {

// Hands the table client one message of its service per frame, so that a
// test sees the client's table after every single message and not only after
// the last of several that arrived together.
//
// It stands in as the service's decoder in the transport (registered before
// the table client registers its own, so it is the one the transport calls)
// and decodes as the client does. While it is closed, the receive thread
// decodes the next message only once the test has seen the one before
// handled; open, it lets everything through. Waiting is bounded, so a
// message that raises no event holds the receive thread up for a while only.
class MessageGate {
public:
    static MessageGate& Instance();

    // Registers the decoder; once per process, before the table client exists.
    void Install();
    // Closed: one message at a time. Open: no waiting.
    void Close();
    void Open();
    // Main thread: the client has handled every message decoded so far.
    void Handled();

private:
    MessageGate() = default;
    std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body);

    static constexpr std::chrono::seconds kLongestWait{3};

    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FClosed = false;
    bool FPending = false; // a decoded message the test has not seen handled
    // The decoder goes in outside FMutex: Decode takes FMutex under the
    // registry's lock.
    std::once_flag FInstalled;
};

} // namespace server::test
